#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT, SIGTERM and SIGHUP (the terminal closed) into a signal on the main thread, so an interrupted
// or terminated program ends through the same orderly shutdown as "Quit Bonkly". The handler only writes one
// byte to a pipe, the one thing that is safe inside a signal handler. A signal that the process was started
// with ignored stays ignored (nohup). Once the instance is gone all three are ignored: the process is then on
// its way out, and a late signal must not end it with status 128 + n.
// The handlers are installed first thing in main (install()); a signal that comes before the instance
// exists waits in the pipe. The instance is made just before the event loop starts, since a quit asked
// before then would be lost. One instance per process, living until the end of main. Main thread.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    // Catches the three signals from here on; before any thread exists.
    static void install();
    // True when one of them has come since install().
    static bool isPending();

    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    static void handle(int signalNumber);
    void readPending();

    static int s_readEnd;
    static int s_writeEnd;
    QSocketNotifier* m_notifier = nullptr;
};
