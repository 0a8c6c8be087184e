/*
 * Starts the test binary again under `unshare`, limited to the current test, and turns its exit
 * code and output into an Outcome. An environment variable set around that start tells the copy
 * that it is inside, which keeps it from starting yet another. Inside, mountTmpfs() and then
 * fill() prepare a filesystem, and each returns the reason when it fails.
 */
#include "support/PrivateMountNamespace.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* insideVariable = "BONKLY_TEST_PRIVATE_MOUNT_NAMESPACE";

std::string executablePath()
{
    char path[4096];
    // readlink() does not terminate the text, so the string is built from the returned length. A
    // failure gives an empty path.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

// Runs the command with stdout and stderr captured; the exit code, or -1 when it could not start.
int run(const std::vector<std::string>& command, std::string& output)
{
    int pipeEnds[2];
    // Both ends close on exec, while the copies made by dup2() do not inherit that flag and stay
    // open as stdout and stderr.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return -1;
    std::vector<char*> argv;
    // The pointers refer to the strings in `command`, which has to stay unchanged until the exec.
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    // The child leaves with _exit() when the exec fails, so it neither runs the test program's
    // exit handlers nor flushes its copied output buffers. Code 127 tells the caller about it.
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    char buffer[4096];
    // The parent's writing end is closed first, or end of file would never come. Reading to the
    // end before waitpid() keeps a child with much output from blocking on a full pipe.
    for (ssize_t count; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (count > 0)
            output.append(buffer, static_cast<size_t>(count));
        else if (errno != EINTR)
            break;
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gives -1 too, like a failed fork.
    return child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string lastError()
{
    return std::strerror(errno);
}

} // namespace

bool PrivateMountNamespace::isInside()
{
    return std::getenv(insideVariable) != nullptr;
}

PrivateMountNamespace::Outcome PrivateMountNamespace::rerunCurrentTest()
{
    // Works only while a test is running, as googletest has no current test otherwise.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + '.' + test->name();
    ::setenv(insideVariable, "1", 1);
    Outcome outcome;
    // The root mapping gives the copy the right to mount inside its own user namespace, and
    // private propagation keeps those mounts from spreading outside.
    outcome.exitCode =
        run({"unshare", "--user", "--map-root-user", "--mount", "--propagation", "private", executablePath(), filter},
            outcome.output);
    ::unsetenv(insideVariable);
    // Code 127 without output means that the exec in run() failed, and output that begins with
    // "unshare:" comes from the tool. A skipped test exits with 0, so only its summary line tells
    // it from a passed one.
    if (outcome.exitCode == 127 && outcome.output.empty())
        outcome.skipReason = "unshare is not installed";
    else if (outcome.output.rfind("unshare:", 0) == 0)
        outcome.skipReason = "namespaces are not available here: " + outcome.output;
    else if (outcome.output.find("[  SKIPPED ] 1 test") != std::string::npos)
        outcome.skipReason = "skipped inside the namespace:\n" + outcome.output;
    return outcome;
}

std::optional<std::string> PrivateMountNamespace::mountTmpfs(const QString& folder, long bytes, bool readOnly)
{
    if (!QDir().mkpath(folder))
        return "could not create " + folder.toStdString();
    const std::string path = QFile::encodeName(folder).toStdString();
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("bonkly-test", path.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return "could not mount a tmpfs on " + path + ": " + lastError();
    // The remount repeats the same options, so size and mode stay as they were while writing
    // becomes impossible.
    if (readOnly && ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, options.c_str()) != 0)
        return "could not make " + path + " read-only: " + lastError();
    return std::nullopt;
}

std::optional<std::string> PrivateMountNamespace::fill(const QString& folder, long freeBytes)
{
    const std::string path = QFile::encodeName(folder + "/filler").toStdString();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return "could not create " + path + ": " + lastError();
    const std::string block(4096, 'x');
    off_t size = 0;
    // The last write may be short, so `size` adds up what was really stored.
    for (ssize_t written; (written = ::write(fd, block.data(), block.size())) > 0;)
        size += written;
    // Read at once, before ftruncate() can change errno. Any other error means that the disk was
    // not full.
    const bool full = errno == ENOSPC;
    // Cutting the file hands the space back: 65536 bytes written and 4096 wanted leave a file of
    // 61440. Asking for more than was written empties the file.
    const bool shrunk = ::ftruncate(fd, std::max<off_t>(0, size - freeBytes)) == 0;
    ::close(fd);
    if (!full || !shrunk)
        return "could not fill " + folder.toStdString() + ": " + lastError();
    struct statvfs status;
    // Free space is counted in whole blocks, so a request such as 6000 bytes with 4096-byte blocks
    // cannot match and is reported here.
    if (::statvfs(path.c_str(), &status) != 0 || long(status.f_bavail * status.f_bsize) != freeBytes)
        return "the filesystem at " + folder.toStdString() + " does not have exactly " + std::to_string(freeBytes) +
               " bytes free";
    return std::nullopt;
}
