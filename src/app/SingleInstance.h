#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

class QLocalServer;

// Keeps the program to one instance per user. The first claims the application's name on the session
// bus (and serves org.freedesktop.Application there) or, without a bus, a local socket in the user's
// runtime folder; a later start asks the first to show its dashboard and steps aside. A socket left by a
// crashed run refuses connections and is replaced. Main thread.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    static constexpr const char* serviceName = "app.bonkly.Bonkly";
    static constexpr const char* objectPath = "/app/bonkly/Bonkly";

    // `runtimeFolder` holds the socket when there is no session bus.
    explicit SingleInstance(QString runtimeFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance; false when another runs and was asked to show itself.
    bool claim();
    QString socketPath() const;

public slots:
    // org.freedesktop.Application: another start, a launcher or the desktop asks for the window.
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);

signals:
    void showRequested();

private:
    bool claimBusName();
    bool claimSocket();
    bool askSocketOwnerToShow() const;
    void serveConnection();

    QString m_runtimeFolder;
    QLocalServer* m_server = nullptr;
};
