#include "ui/pages/CodexHookActions.h"

#include "agent/CodexHookInstaller.h"
#include "engine/settings/SettingsStore.h"

#include <QTimer>

CodexHookActions::CodexHookActions(CodexHookInstaller& installer, SettingsStore& settings)
    : m_installer(installer)
    , m_settings(settings)
{}

std::optional<CodexHookInstallerError> CodexHookActions::install()
{
    std::optional<CodexHookInstallerError> error = m_installer.install();
    if (!error)
        m_settings.setCodexReactionsEnabled(true);
    return error;
}

std::optional<CodexHookInstallerError> CodexHookActions::remove()
{
    return m_installer.uninstall();
}

void CodexHookActions::sendTestReaction(QObject* context)
{
    int delayMs = 0;
    if (!m_settings.codexReactionsEnabled()) {
        // Applying the change starts the server; the wait gives it time to listen.
        m_settings.setCodexReactionsEnabled(true);
        delayMs = testDelayAfterStartMs;
    }
    // Precise: a coarse timer may fire a few percent early, before the server listens.
    CodexHookInstaller& installer = m_installer;
    QTimer::singleShot(delayMs, Qt::PreciseTimer, context, [&installer] { installer.sendTestReaction(); });
}
