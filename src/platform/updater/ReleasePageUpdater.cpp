/*
 * Reduces the release page to a web address or an empty URL once, at construction, and the check
 * branches on that. An empty page shows the package manager message; otherwise the page goes to
 * the opener, and a false result shows the address as text instead.
 */
#include "platform/updater/ReleasePageUpdater.h"

namespace {

QUrl webPageOrNone(const QUrl& url)
{
    // QUrl lower-cases the scheme when parsing, so "HTTPS" passes too; an https URL without a host
    // does not.
    const bool isWebPage = url.isValid() && !url.host().isEmpty() &&
                           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
    return isWebPage ? url : QUrl();
}

} // namespace

ReleasePageUpdater::ReleasePageUpdater(QUrl releasePage, OpenURL openURL, ShowMessage showMessage)
    : m_releasePage(webPageOrNone(releasePage))
    , m_openURL(std::move(openURL))
    , m_showMessage(std::move(showMessage))
{}

QUrl ReleasePageUpdater::buildReleasePage()
{
    return QUrl(QStringLiteral(BONKLY_RELEASE_PAGE_URL));
}

void ReleasePageUpdater::checkForUpdates()
{
    if (m_releasePage.isEmpty()) {
        m_showMessage(QString::fromLatin1(alertTitle),
                      QStringLiteral("Updates of Bonkly come from your system's package manager."));
        return;
    }
    if (!m_openURL(m_releasePage))
        m_showMessage(QString::fromLatin1(alertTitle),
                      QStringLiteral("The release page could not be opened. New releases of Bonkly are listed at %1.")
                          .arg(m_releasePage.toString()));
}
