#include "app/AppDelegate.h"
#include "app/EngineFactory.h"
#include "app/MessageBoxAlertPresenter.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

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
    // Without any display the program still serves agent reactions and plays sounds.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bonkly"));
    app.setQuitOnLastWindowClosed(false);

    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    if (!instance.claim())
        return 0;

    TerminationSignals terminationSignals;
    QObject::connect(
        &terminationSignals, &TerminationSignals::terminationRequested, &app, [] { QCoreApplication::quit(); });

    const AppDelegate::Environment paths = environment();
    const EngineFactory::Roots roots{"/sys", "/dev", "/proc", EngineFactory::resourceFolder(paths.installPrefix)};
    AppDelegate delegate(paths, EngineFactory(paths, roots), std::make_unique<MessageBoxAlertPresenter>());
    QObject::connect(&instance, &SingleInstance::showRequested, &delegate, &AppDelegate::showDashboard);
    delegate.applicationDidFinishLaunching();
    const int status = app.exec();
    delegate.applicationWillTerminate();
    return status;
}
