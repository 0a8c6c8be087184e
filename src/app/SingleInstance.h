#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QLocalServer;

// Keeps the program to one instance per user. The one authority is a lock on a file in the user's runtime
// folder, held by the first start for its whole life and let go by the kernel however it ends, so a first
// start without a session bus and a later one with a bus still find each other. The instance serves "show
// the dashboard" on a local socket beside the lock and, with a bus, as org.freedesktop.Application under
// the application's name; a later start asks it through either and steps aside. Main thread.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    static constexpr const char* serviceName = "org.bonkly.Bonkly";
    static constexpr const char* objectPath = "/org/bonkly/Bonkly";

    // `runtimeFolder` holds the lock and the socket; `bus` is the session bus, or not connected without one.
    SingleInstance(QString runtimeFolder, QDBusConnection bus, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance; false when another runs and was asked to show itself.
    bool claim();
    QString socketPath() const;
    QString lockPath() const;

public slots:
    // org.freedesktop.Application: another start, a launcher or the desktop asks for the window.
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);

signals:
    void showRequested();

private:
    enum class Lock
    {
        taken,
        heldByAnother,
        unavailable
    };

    Lock takeLock();
    bool claimBusName();
    void listen();
    void askInstanceToShow();
    bool askSocketOwnerToShow() const;
    bool askBusOwnerToShow();
    void serveConnection();

    QString m_runtimeFolder;
    QDBusConnection m_bus;
    int m_lock = -1;
    QLocalServer* m_server = nullptr;
};
