#include "app/StandardStreams.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

void ignoreBrokenPipe(int) {}

} // namespace

void StandardStreams::protect()
{
    // In order, so the lowest free number that open() takes is the stream's own.
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != stream) {
            ::dup2(opened, stream);
            ::close(opened);
        }
    }
    // A handler that does nothing rather than SIG_IGN: an ignored SIGPIPE would be handed on to every
    // program started from the menu's actions, a caught one is reset to the default by exec.
    struct sigaction inherited = {};
    ::sigaction(SIGPIPE, nullptr, &inherited);
    if (inherited.sa_handler == SIG_IGN)
        return;
    struct sigaction action = {};
    action.sa_handler = &ignoreBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}
