#pragma once

#include "engine/settings/SlapActionRule.h"
#include "engine/settings/SlapActionTrigger.h"
#include "platform/workspace/Workspace.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// Carries out the slap action of a force level. Reports nothing: whatever cannot be opened, hidden or
// quit passes silently. Main thread.
class SlapActionRunner
{
public:
    explicit SlapActionRunner(Workspace& workspace);

    // Runs the rule and, for every kind but none, logs "Action trigger=<title> kind=<kind>".
    void run(const SlapActionRule& rule, SlapActionTrigger trigger);

    void openApplication(const QString& path);
    void openWebsite(const QString& address);
    // The trimmed text as typed when it has a scheme, else with "https://" in front; nothing when empty.
    // 'localhost:3000' has no scheme: a "scheme" followed only by digits is a host and its port.
    static std::optional<QUrl> normalizedURL(const QString& text);
    // Applications with a task-bar window, other than this program.
    QList<RunningApplication> otherRegularApplications();

private:
    Workspace& m_workspace;
};
