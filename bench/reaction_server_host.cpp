// Runs the reaction server on the port given (0: a free one) until standard input closes, so that load
// can be measured from another process. Prints "ready <port>" once listening, and the number of
// reactions handed out when it ends.
#include "agent/CodexReactionServer.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cstdio>
#include <cstdlib>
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
    std::printf("reactions %ld\n", reactions.load());
    return status;
}
