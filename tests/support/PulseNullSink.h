#pragma once

#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A private PulseAudio daemon with one null sink as the default output, for tests and benchmarks of sound.
// PULSE_SERVER, PULSE_RUNTIME_PATH and XDG_RUNTIME_DIR point at it while it lives (set them before the first audio
// client starts); it runs without a session bus, so a user's sound server on the desktop's bus does not stop it from
// starting, and is stopped by its own pid afterwards. The sink's monitor can be recorded in memory.
class PulseNullSink
{
public:
    static constexpr int sampleRate = 48000;

    PulseNullSink();
    ~PulseNullSink();
    PulseNullSink(const PulseNullSink&) = delete;
    PulseNullSink& operator=(const PulseNullSink&) = delete;

    bool isRunning() const { return m_daemon > 0; }
    // Why the daemon or the recorder did not start.
    const std::string& failure() const { return m_failure; }

    // Records the monitor (48 kHz, stereo, signed 16-bit) on a reader thread until destruction; returns once
    // the first data has arrived.
    bool startRecording();
    // Frames recorded so far whose absolute sample value reaches `threshold`.
    std::size_t loudFrames(int threshold = 200) const;
    // Runs of at least `minFrames` quiet frames between the first and the last loud frame recorded after
    // `since`: the gaps in a sound that should be continuous.
    std::size_t quietRuns(double since, std::size_t minFrames, int threshold = 200) const;
    // Steady-clock time (seconds) at which the first loud frame recorded after `since` reached the reader
    // (an upper bound on when it sounded); waits up to `timeoutSeconds`.
    std::optional<double> waitForSound(double since, double timeoutSeconds, int threshold = 200) const;

private:
    struct Chunk
    {
        double arrival = 0.0;
        std::vector<std::int16_t> samples;
    };

    void setVariable(const char* name, const std::string& value);
    bool waitForServer();
    void readMonitor();

    QTemporaryDir m_runtime;
    std::map<std::string, std::optional<std::string>> m_saved;
    int m_daemon = 0;
    int m_recorder = 0;
    int m_pipe = -1;
    std::string m_failure;
    std::thread m_reader;
    std::atomic<bool> m_stopping = false;
    mutable std::mutex m_mutex;
    std::vector<Chunk> m_chunks;
};
