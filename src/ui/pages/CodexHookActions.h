#pragma once

#include "agent/CodexHookInstallerError.h"

#include <optional>

class CodexHookInstaller;
class QObject;
class SettingsStore;

// The hook's three actions as the tray menu and the Codex page both run them; each says its outcome in its
// own words. Main thread.
class CodexHookActions
{
public:
    // How long a test waits for a reaction server that it had to switch on.
    static constexpr int testDelayAfterStartMs = 350;

    CodexHookActions(CodexHookInstaller& installer, SettingsStore& settings);

    // Installs the hook and, when that worked, switches the reactions on.
    std::optional<CodexHookInstallerError> install();
    std::optional<CodexHookInstallerError> remove();
    // Sends the test reaction, after switching the server on and giving it time to listen when it was off;
    // nothing is sent once `context` is gone.
    void sendTestReaction(QObject* context);

private:
    CodexHookInstaller& m_installer;
    SettingsStore& m_settings;
};
