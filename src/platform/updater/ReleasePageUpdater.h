#pragma once

#include "platform/updater/UpdaterController.h"

#include <QString>
#include <QUrl>
#include <functional>

// Opens the release page fixed at build time in the user's browser; a build without one (the distribution
// packages) tells the user that updates come from the package manager. Main thread.
class ReleasePageUpdater final : public UpdaterController
{
public:
    using OpenURL = std::function<bool(const QUrl& url)>;
    using ShowMessage = std::function<void(const QString& title, const QString& message)>;

    static constexpr const char* alertTitle = "Check for Updates";

    // A page that is not an http or https address counts as none: the check never hands the desktop a
    // local file or another program's scheme to open.
    ReleasePageUpdater(QUrl releasePage, OpenURL openURL, ShowMessage showMessage);

    // The page set with the BONKLY_RELEASE_PAGE_URL cache value; empty when the build set none.
    static QUrl buildReleasePage();

    const QUrl& releasePage() const { return m_releasePage; }
    void checkForUpdates() override;

private:
    QUrl m_releasePage;
    OpenURL m_openURL;
    ShowMessage m_showMessage;
};
