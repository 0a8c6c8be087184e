#include "engine/reactions/SlapActionRunner.h"

#include "common/Diagnostics.h"

#include <QRegularExpression>
#include <string>

namespace {

// "host:port" and "host:port/path" parse as a URL whose scheme is the host, which opens nothing useful.
bool schemeIsHostWithPort(const QUrl& url, const QString& text)
{
    static const QRegularExpression hostAndPort(QStringLiteral("^[^:/?#]+:([0-9]{1,5})(?:[/?#].*)?$"),
                                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = hostAndPort.match(text);
    return !url.scheme().isEmpty() && match.hasMatch() && match.captured(1).toInt() <= 65535;
}

} // namespace

SlapActionRunner::SlapActionRunner(Workspace& workspace)
    : m_workspace(workspace)
{}

void SlapActionRunner::run(const SlapActionRule& rule, SlapActionTrigger trigger)
{
    switch (rule.kind) {
    case SlapActionKind::none:
        return;
    case SlapActionKind::openApplication:
        openApplication(rule.applicationPath);
        break;
    case SlapActionKind::openWebsite:
        openWebsite(rule.websiteURL);
        break;
    case SlapActionKind::hideAllApps:
        // The list is a finished copy before the first application is hidden, so the loop does not
        // depend on how hiding changes the workspace.
        for (const RunningApplication& application : otherRegularApplications())
            m_workspace.hide(application);
        break;
    case SlapActionKind::closeAllAppsDangerous:
        for (const RunningApplication& application : otherRegularApplications())
            m_workspace.terminate(application);
        break;
    }
    // Reached even when the path was empty or the address unusable, so the line records the
    // trigger, not a success.
    Diagnostics::log("Action trigger=" + std::string(title(trigger)) + " kind=" + std::string(rawValue(rule.kind)));
}

void SlapActionRunner::openApplication(const QString& path)
{
    if (!path.isEmpty())
        m_workspace.openApplication(path);
}

void SlapActionRunner::openWebsite(const QString& address)
{
    if (const std::optional<QUrl> url = normalizedURL(address))
        m_workspace.openURL(*url);
}

std::optional<QUrl> SlapActionRunner::normalizedURL(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed);
    if (url.isValid() && !url.scheme().isEmpty() && !schemeIsHostWithPort(url, trimmed))
        return url;
    const QUrl withScheme(QStringLiteral("https://") + trimmed);
    if (!withScheme.isValid())
        return std::nullopt;
    return withScheme;
}

QList<RunningApplication> SlapActionRunner::otherRegularApplications()
{
    QList<RunningApplication> others;
    for (const RunningApplication& application : m_workspace.runningApplications()) {
        if (application.activationPolicy == RunningApplication::ActivationPolicy::regular &&
            !application.isCurrentProcess)
            others.append(application);
    }
    return others;
}
