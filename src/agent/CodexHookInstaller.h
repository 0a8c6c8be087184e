#pragma once

#include "agent/CodexHookInstallState.h"
#include "agent/CodexHookInstallerError.h"
#include "agent/CodexReactionServer.h"
#include "agent/ManagedBlockEditor.h"

#include <QString>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// Connects the coding agent to the program: writes the hook script into the program's data folder, adds
// a marked hook block to the agent's ".codex/config.toml", reports and removes it, and posts a test
// reaction. Lives on the main thread. It keeps nothing about the files, so several installers over the
// same home always agree; a configuration with a hooks table of the user's own is never edited.
class CodexHookInstaller
{
public:
    // `homePath` holds the agent's ".codex" folder; `dataHomePath` is the XDG data home, under which the
    // script lives in "Bonkly/Codex". `port` is the reaction server's, written into the script.
    CodexHookInstaller(QString homePath, QString dataHomePath, quint16 port = CodexReactionServer::defaultPort);
    ~CodexHookInstaller();
    CodexHookInstaller(const CodexHookInstaller&) = delete;
    CodexHookInstaller& operator=(const CodexHookInstaller&) = delete;

    const QString& beginMarker() const { return m_beginMarker; }
    const QString& endMarker() const { return m_endMarker; }
    QString configPath() const;
    QString backupPath() const;
    QString hookScriptPath() const;

    CodexHookInstallState installState() const;
    // Writes the script, then the configuration with our block (replacing an earlier one), in the file's
    // own line ending. Refuses a configuration that is not TOML (writing nothing), one with hooks of the
    // user's own, and an edit that would not parse; steps done before an error stay done.
    [[nodiscard]] std::optional<CodexHookInstallerError> install() const;
    // Takes our block out; a missing configuration is left missing, one that is not TOML untouched.
    [[nodiscard]] std::optional<CodexHookInstallerError> uninstall() const;
    [[nodiscard]] std::optional<CodexHookInstallerError> writeHookScript() const;
    // Copies the configuration once, before the first install that finds one; never refreshed.
    [[nodiscard]] std::optional<CodexHookInstallerError> backupConfigIfNeeded() const;
    // The block between the markers, without a line feed after the end marker.
    QString hookBlock() const;
    // Posts a tool-success reaction to the local server and returns at once; the outcome is not looked at.
    void sendTestReaction();

private:
    QString scriptFolderPath() const;

    const QString m_beginMarker = ManagedBlockEditor::beginMarker.toString();
    const QString m_endMarker = ManagedBlockEditor::endMarker.toString();
    const QString m_homePath;
    const QString m_dataHomePath;
    const quint16 m_port;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
