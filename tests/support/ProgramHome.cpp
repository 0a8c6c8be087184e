/*
 * Prepares a temporary HOME with empty device trees and derives the delegate's environment and the
 * engine's roots from it. launch() joins the two and runs the start-up, so defaults have to be
 * stored before it.
 */
#include "support/ProgramHome.h"

#include "app/AlertPresenter.h"

#include <QDir>

namespace {

const QString installPrefix = QStringLiteral("/nonexistent");

} // namespace

ProgramHome::ProgramHome()
{
    for (const char* folder : {"root/sys", "root/dev", "root/proc"})
        QDir(m_home.path()).mkpath(QString::fromLatin1(folder));
}

void ProgramHome::store(const std::function<void(IniUserDefaults&)>& stored) const
{
    // Opens the same configuration folder that environment() names, for the length of this call
    // only.
    IniUserDefaults defaults(m_home.configHome());
    stored(defaults);
}

AppDelegate::Environment ProgramHome::environment(quint16 port) const
{
    return {m_home.path(),
            m_home.configHome(),
            m_home.dataHome(),
            QStringLiteral("/opt/bonkly/bin/bonkly"),
            installPrefix,
            port};
}

MachineEngineFactory::Roots ProgramHome::roots() const
{
    const std::filesystem::path root = (m_home.path() + "/root").toStdString();
    return {root / "sys", root / "dev", root / "proc", MachineEngineFactory::resourceFolder(installPrefix)};
}

std::unique_ptr<AppDelegate> ProgramHome::launch(std::unique_ptr<AlertPresenter> alerts,
                                                 quint16 port,
                                                 const MachineEngineFactory::Roots* roots) const
{
    // The delegate and its engine factory get the same environment, so their paths and port agree.
    // Null `roots` selects the empty trees.
    const AppDelegate::Environment environment = this->environment(port);
    auto delegate = std::make_unique<AppDelegate>(
        environment, MachineEngineFactory(environment, roots ? *roots : this->roots()), std::move(alerts));
    // Callers receive a delegate whose start-up has already run and must not repeat it.
    delegate->applicationDidFinishLaunching();
    return delegate;
}
