/*
 * Assembles the program and runs its event loop. Stream protection and signal handling come first,
 * then the application object, the single-instance claim, the delegate and the loop. A start that
 * finds a signal pending, or whose claim fails, returns 0 before the delegate is made, so it needs
 * no shutdown call.
 */
#include "app/AppDelegate.h"
#include "app/MachineEngineFactory.h"
#include "app/MessageBoxAlertPresenter.h"
#include "app/SingleInstance.h"
#include "app/StandardStreams.h"
#include "app/TerminationSignals.h"
#include "app/TrayHostCheck.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QStandardPaths>

namespace {

// Needs the application object, which the path queries rely on. The install prefix is the parent
// of the executable's folder: "/usr/bin" becomes "/usr/bin/.." and is cleaned to "/usr".
AppDelegate::Environment environment()
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    return AppDelegate::Environment{
        QDir::homePath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
        QCoreApplication::applicationFilePath(),
        QDir::cleanPath(executableFolder + QLatin1String("/..")),
        CodexReactionServer::defaultPort,
    };
}

} // namespace

int main(int argc, char** argv)
{
    StandardStreams::protect();
    TerminationSignals::install();
    // Without any display the program still serves agent reactions and plays sounds.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the variable above has to be set by
    // now.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bonkly"));
    // Lets the desktop match the program's windows to its installed launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(BONKLY_APP_ID));
    app.setQuitOnLastWindowClosed(false);

    // Stopped before anything was opened: nothing to shut down.
    if (TerminationSignals::isPending())
        return 0;
    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                            QDBusConnection::sessionBus());
    if (!instance.claim())
        return 0;

    const AppDelegate::Environment paths = environment();
    const MachineEngineFactory::Roots roots{
        "/sys", "/dev", "/proc", MachineEngineFactory::resourceFolder(paths.installPrefix)};
    AppDelegate delegate(paths, MachineEngineFactory(paths, roots), std::make_unique<MessageBoxAlertPresenter>());
    QObject::connect(&instance, &SingleInstance::showRequested, &delegate, &AppDelegate::showDashboard);
    delegate.applicationDidFinishLaunching();
    TrayHostCheck trayHostCheck;
    trayHostCheck.start();
    // Declared after the delegate and so destroyed before it: signals are already ignored while
    // the delegate is torn down.
    TerminationSignals terminationSignals;
    QObject::connect(
        &terminationSignals, &TerminationSignals::terminationRequested, &app, [] { QCoreApplication::quit(); });
    const int status = app.exec();
    delegate.applicationWillTerminate();
    return status;
}
