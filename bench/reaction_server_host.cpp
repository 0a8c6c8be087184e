// Runs the reaction server on the port given (0: a free one) until standard input closes, so that load
// can be measured from another process. Prints "ready <port>" once listening, and the number of
// reactions handed out and the CPU time the process used when it ends.
#include "agent/CodexReactionServer.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::atomic<long> reactions = 0;
    CodexReactionServer server([&reactions](const AgentReaction&) { ++reactions; },
                               quint16(argc > 1 ? std::atoi(argv[1]) : 0));
    server.start();
    std::printf("ready %u\n", unsigned(server.port()));
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[256];
        if (::read(STDIN_FILENO, chunk, sizeof chunk) <= 0)
            app.quit();
    });
    const int status = app.exec();
    server.stop();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const double cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("reactions %ld  cpu %.0f ms  (%.1f us a reaction)\n",
                reactions.load(),
                cpuMs,
                reactions > 0 ? cpuMs * 1e3 / double(reactions) : 0.0);
    return status;
}
