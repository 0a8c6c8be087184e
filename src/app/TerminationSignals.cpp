/*
 * Carries a signal from its handler to the event loop through a pipe: handle() writes the signal
 * number as one byte, and the notifier calls readPending(), which emits terminationRequested for
 * each byte. The pipe ends are static because a signal handler receives no object. A read end of
 * -1 means there is no pipe, and isPending(), the constructor and the destructor then do nothing
 * with it.
 */
#include "app/TerminationSignals.h"

#include "common/Diagnostics.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

constexpr int handledSignals[] = {SIGINT, SIGTERM, SIGHUP};

} // namespace

int TerminationSignals::s_readEnd = -1;
int TerminationSignals::s_writeEnd = -1;

void TerminationSignals::install()
{
    int ends[2];
    // Non-blocking at both ends: a full pipe cannot stall the handler, and readPending() can read
    // until nothing is left.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        Diagnostics::log(std::string("Could not watch for termination signals: ") + std::strerror(errno));
        return;
    }
    // Stored before the handlers are set, since a signal may arrive immediately afterwards.
    s_readEnd = ends[0];
    s_writeEnd = ends[1];

    struct sigaction action = {};
    action.sa_handler = &TerminationSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : handledSignals) {
        // A signal ignored from the start stays ignored: started with nohup, or in the background by a shell
        // without job control, the program is meant to outlive the terminal.
        struct sigaction inherited = {};
        ::sigaction(signalNumber, nullptr, &inherited);
        if (inherited.sa_handler != SIG_IGN)
            ::sigaction(signalNumber, &action, nullptr);
    }
}

bool TerminationSignals::isPending()
{
    if (s_readEnd < 0)
        return false;
    // A zero timeout only looks; the byte stays in the pipe for the notifier.
    pollfd readable = {s_readEnd, POLLIN, 0};
    return ::poll(&readable, 1, 0) > 0;
}

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (s_readEnd < 0)
        return;
    m_notifier = new QSocketNotifier(s_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
}

TerminationSignals::~TerminationSignals()
{
    if (s_readEnd < 0)
        return;
    // Ignored before the pipe closes, so the handler cannot write to a closed descriptor.
    for (const int signalNumber : handledSignals)
        std::signal(signalNumber, SIG_IGN);
    ::close(s_writeEnd);
    ::close(s_readEnd);
    s_writeEnd = -1;
    s_readEnd = -1;
}

void TerminationSignals::handle(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(s_writeEnd, &byte, 1);
    errno = savedErrno;
}

void TerminationSignals::readPending()
{
    unsigned char bytes[16];
    ssize_t count;
    while ((count = ::read(s_readEnd, bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit terminationRequested(bytes[i]);
    }
}
