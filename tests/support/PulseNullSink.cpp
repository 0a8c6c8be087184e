/*
 * Runs a pulseaudio daemon with a null sink in a temporary runtime folder and records the sink's
 * monitor, so that sound played to it can be measured. The constructor redirects environment
 * variables, starts the daemon and waits for an answer; startRecording() then launches parec,
 * whose output a reader thread stores as chunks with their arrival times. The measuring methods
 * scan these chunks under m_mutex.
 */
#include "support/PulseNullSink.h"

#include <QFile>
#include <QThread>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Chunk arrivals are in seconds of this clock, so the `since` arguments of the measuring methods
// have to come from it too.
double steadyNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int spawn(const std::vector<std::string>& arguments,
          posix_spawn_file_actions_t* actions = nullptr,
          char* const* environment = environ)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Returns 0 when the program could not be started, which is never a child's process ID, so
    // callers can test for it.
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environment) != 0)
        return 0;
    return pid;
}

// The daemon's environment without a session bus: pulseaudio claims its names on the session bus and will not
// start when the user's own sound server holds them. Without a display libdbus cannot autolaunch one either.
std::vector<std::string> daemonEnvironment()
{
    std::vector<std::string> kept;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry(*variable);
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "DBUS_SESSION_BUS_ADDRESS" && name != "DISPLAY" && name != "WAYLAND_DISPLAY")
            kept.push_back(entry);
    }
    return kept;
}

// Reaps the child and returns the raw wait status, to be decoded with WIFEXITED and WEXITSTATUS. A
// signal that interrupts the wait only restarts it.
int waitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

void stopProcess(pid_t pid, bool child)
{
    // kill() with 0 would signal the whole process group and with -1 nearly every process of the
    // user, so an unset ID has to stop here.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    if (child) {
        waitFor(pid);
        return;
    }
    // The daemon is not our child and cannot be waited for. Signal 0 only asks whether it still
    // exists, for up to 500 rounds of 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && ::kill(pid, 0) == 0; ++i)
        QThread::msleep(10);
}

} // namespace

PulseNullSink::PulseNullSink()
{
    const std::string runtime = m_runtime.path().toStdString();
    // Set before daemonEnvironment() copies the variables, so the daemon gets them as well as the
    // clients started from this process.
    setVariable("XDG_RUNTIME_DIR", runtime);
    setVariable("PULSE_RUNTIME_PATH", runtime + "/pulse");
    setVariable("PULSE_SERVER", "unix:" + runtime + "/pulse/native");
    const std::vector<std::string> environment = daemonEnvironment();
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    // With "-n" the default script is not loaded, so the modules named here make up the set-up.
    // The idle time of -1 keeps the daemon alive without clients.
    const pid_t starter = spawn({"pulseaudio",
                                 "-n",
                                 "--daemonize=yes",
                                 "--exit-idle-time=-1",
                                 "--log-target=stderr",
                                 "--load=module-null-sink sink_name=nul",
                                 "--load=module-native-protocol-unix"},
                                nullptr,
                                envp.data());
    // Only the starter is reaped here; the daemon has detached from it and runs on under another
    // process ID.
    if (starter == 0 || !WIFEXITED(waitFor(starter))) {
        m_failure = "pulseaudio did not start";
        return;
    }
    if (!waitForServer())
        return;
    QFile pidFile(m_runtime.path() + "/pulse/pid");
    // The pid file is the source of the daemon's ID, which the destructor needs. Unreadable
    // content converts to 0 and counts as a failure.
    if (pidFile.open(QIODevice::ReadOnly))
        m_daemon = pidFile.readAll().trimmed().toInt();
    if (m_daemon <= 0)
        m_failure = "pulseaudio wrote no pid file";
}

PulseNullSink::~PulseNullSink()
{
    // The order matters: ending the recorder closes the pipe's writing end, which releases a
    // reader blocked in read(), so join() can return. The pipe is closed only after that, when no
    // thread uses it.
    m_stopping = true;
    stopProcess(m_recorder, true);
    if (m_reader.joinable())
        m_reader.join();
    if (m_pipe >= 0)
        ::close(m_pipe);
    stopProcess(m_daemon, false);
    // Variables that did not exist before are removed again and not left empty.
    for (const auto& [name, value] : m_saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

void PulseNullSink::setVariable(const char* name, const std::string& value)
{
    const char* old = std::getenv(name);
    // The old value is copied before setenv() can invalidate the pointer. emplace() keeps an
    // existing entry, so setting a name twice would still restore the first value.
    m_saved.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
}

bool PulseNullSink::waitForServer()
{
    // Up to 100 probes with pauses of 50 ms, about 5 seconds plus the time the probes take.
    for (int attempt = 0; attempt < 100; ++attempt) {
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        // Hides what a successful probe prints; its error output remains visible.
        posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const pid_t probe = spawn({"pactl", "info"}, &quiet);
        posix_spawn_file_actions_destroy(&quiet);
        const int status = probe ? waitFor(probe) : -1;
        if (probe && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return true;
        QThread::msleep(50);
    }
    m_failure = "pulseaudio did not answer";
    return false;
}

bool PulseNullSink::startRecording()
{
    int fds[2];
    if (!isRunning() || ::pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // parec's stdout becomes the pipe's writing end, and the child drops the reading end, which
    // belongs to this process alone.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Samples are interleaved 16-bit stereo at 48000 frames a second, so 480 frames in the
    // measuring methods are 10 ms.
    m_recorder = spawn(
        {"parec", "-d", "nul.monitor", "--raw", "--format=s16le", "--rate=48000", "--channels=2", "--latency-msec=2"},
        &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // Our copy of the writing end is closed by now, so the reader sees end of file as soon as
    // parec exits.
    m_pipe = fds[0];
    if (m_recorder == 0) {
        m_failure = "parec did not start";
        return false;
    }
    // Started after m_pipe is set, because the thread reads from it straight away.
    m_reader = std::thread([this] { readMonitor(); });
    // The monitor takes a while to deliver after the recorder connects; sound played before that would
    // seem late.
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard lock(m_mutex);
            // Silence counts as well: any chunk shows that the monitor delivers.
            if (!m_chunks.empty())
                return true;
        }
        QThread::msleep(10);
    }
    m_failure = "the monitor delivered nothing";
    return false;
}

void PulseNullSink::readMonitor()
{
    std::vector<std::int16_t> buffer(4096);
    std::size_t carried = 0; // bytes of an odd sample carried over
    std::vector<char> bytes(sizeof(std::int16_t) * buffer.size());
    while (!m_stopping) {
        // A read may end in the middle of a sample, so new bytes go behind the carried one: 7
        // bytes give 3 samples and 1 byte to carry.
        const ssize_t got = ::read(m_pipe, bytes.data() + carried, bytes.size() - carried);
        // End of file and read errors both end the thread.
        if (got <= 0)
            break;
        // Taken once per read, so all samples of a chunk share one time, that of their arrival and
        // not of their playing.
        const double arrival = steadyNow();
        const std::size_t total = carried + static_cast<std::size_t>(got);
        const std::size_t samples = total / sizeof(std::int16_t);
        Chunk chunk{arrival, std::vector<std::int16_t>(samples)};
        std::memcpy(chunk.samples.data(), bytes.data(), samples * sizeof(std::int16_t));
        carried = total - samples * sizeof(std::int16_t);
        // The left-over byte moves to the front, where the next read expects it.
        std::memmove(bytes.data(), bytes.data() + samples * sizeof(std::int16_t), carried);
        std::lock_guard lock(m_mutex);
        m_chunks.push_back(std::move(chunk));
    }
}

std::size_t PulseNullSink::loudFrames(int threshold) const
{
    std::lock_guard lock(m_mutex);
    std::size_t loud = 0;
    for (const Chunk& chunk : m_chunks) {
        // Widened to int because -32768 has no positive counterpart in 16 bits.
        for (const std::int16_t sample : chunk.samples)
            loud += std::abs(static_cast<int>(sample)) >= threshold ? 1 : 0;
    }
    // Samples of both channels were counted, so 200 loud samples are 100 frames; a frame loud on
    // one channel counts as half.
    return loud / 2;
}

std::size_t PulseNullSink::quietRuns(double since, std::size_t minFrames, int threshold) const
{
    std::lock_guard lock(m_mutex);
    std::size_t runs = 0;
    // Kept outside the chunk loop, so a pause that spans several chunks is measured as one.
    std::size_t quiet = 0;
    bool heard = false;
    for (const Chunk& chunk : m_chunks) {
        if (chunk.arrival < since)
            continue;
        // Steps through pairs, one sample for each channel; an unpaired last sample is left out.
        for (std::size_t i = 0; i + 1 < chunk.samples.size(); i += 2) {
            const bool loud = std::abs(static_cast<int>(chunk.samples[i])) >= threshold ||
                              std::abs(static_cast<int>(chunk.samples[i + 1])) >= threshold;
            if (!loud) {
                ++quiet;
                continue;
            }
            // A pause counts only when sound comes before and after it. With minFrames 3, the
            // sequence 5 quiet, loud, 4 quiet, loud, 2 quiet, loud, 9 quiet gives 1.
            runs += heard && quiet >= minFrames ? 1 : 0;
            heard = true;
            quiet = 0;
        }
    }
    return runs;
}

std::optional<double> PulseNullSink::waitForSound(double since, double timeoutSeconds, int threshold) const
{
    const double deadline = steadyNow() + timeoutSeconds;
    // Survives the polling rounds, so each chunk is scanned once; this relies on readMonitor()
    // only appending.
    std::size_t checked = 0;
    while (steadyNow() < deadline) {
        {
            std::lock_guard lock(m_mutex);
            for (; checked < m_chunks.size(); ++checked) {
                const Chunk& chunk = m_chunks[checked];
                if (chunk.arrival < since)
                    continue;
                for (const std::int16_t sample : chunk.samples) {
                    // The result is the arrival of the whole chunk, wherever in it the loud sample
                    // lies.
                    if (std::abs(static_cast<int>(sample)) >= threshold)
                        return chunk.arrival;
                }
            }
        }
        // Sleeps with the mutex released, so the reader can add chunks in the meantime.
        QThread::usleep(200);
    }
    return std::nullopt;
}
