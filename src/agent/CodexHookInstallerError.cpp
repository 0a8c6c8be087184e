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
    return {Case::fileOperationFailed,
            QStringLiteral("Could not ") + action + u' ' + path + QStringLiteral(": ") + reason};
}
