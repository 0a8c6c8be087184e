/*
 * Builds the failures an install or removal can return. The private constructor is reached through
 * four named factories, and each one pairs a case with a finished English sentence, so the caller
 * can show the text as it is.
 */
#include "agent/CodexHookInstallerError.h"

CodexHookInstallerError::CodexHookInstallerError(Case errorCase, QString description)
    : m_case(errorCase)
    , m_description(std::move(description))
{}

CodexHookInstallerError CodexHookInstallerError::existingHooksNeedManualMerge()
{
    return {Case::existingHooksNeedManualMerge,
            QStringLiteral("Codex already has custom hooks. Bonkly left them alone so it does not break your setup.")};
}

CodexHookInstallerError
CodexHookInstallerError::fileOperationFailed(const QString& action, const QString& path, const QString& reason)
{
    // With the action "write", the text reads "Could not write", then a space, the path, a colon
    // and the reason.
    return {Case::fileOperationFailed,
            QStringLiteral("Could not ") + action + u' ' + path + QStringLiteral(": ") + reason};
}

CodexHookInstallerError CodexHookInstallerError::configurationNotParseable(const QString& path, const QString& reason)
{
    return {Case::configurationNotParseable,
            QStringLiteral("Codex’s configuration ") + path + QStringLiteral(" is not valid TOML (") + reason +
                QStringLiteral("). Bonkly left it unchanged; fix it and try again.")};
}

CodexHookInstallerError CodexHookInstallerError::editWouldBreakConfiguration(const QString& path, const QString& reason)
{
    // Shares its case with configurationNotParseable, so errorCase() cannot tell a file that was
    // already invalid from an edit that was turned down; the text alone differs.
    return {Case::configurationNotParseable,
            QStringLiteral("Bonkly could not change Codex’s configuration ") + path +
                QStringLiteral(" without making it invalid TOML (") + reason +
                QStringLiteral("). Bonkly left it unchanged.")};
}
