#pragma once

#include <QString>

// A failed install or removal, with the text the alert shows.
class CodexHookInstallerError
{
public:
    enum class Case
    {
        existingHooksNeedManualMerge,
        fileOperationFailed,
        configurationNotParseable
    };

    static CodexHookInstallerError existingHooksNeedManualMerge();
    // `action` and `path` say what failed ("write", the file), `reason` is the system's explanation.
    static CodexHookInstallerError
    fileOperationFailed(const QString& action, const QString& path, const QString& reason);
    // The configuration at `path` is not TOML; `reason` says where. Nothing was written.
    static CodexHookInstallerError configurationNotParseable(const QString& path, const QString& reason);
    // Our edit would have left the configuration unparseable, so it was not made.
    static CodexHookInstallerError editWouldBreakConfiguration(const QString& path, const QString& reason);

    Case errorCase() const { return m_case; }
    QString errorDescription() const { return m_description; }

private:
    CodexHookInstallerError(Case errorCase, QString description);

    Case m_case;
    QString m_description;
};
