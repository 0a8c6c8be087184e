/*
 * Checks how a slap's action is carried out: how a typed address becomes a URL, what is logged,
 * and which windows are asked to hide or close. Outside effects are caught at the edge of the
 * program: a URL handler stands in for the browser, and a window manager on a virtual X display
 * collects the requests. Tests that need no windows give the workspace an empty display name.
 */
#include "engine/reactions/SlapActionRunner.h"

#include "platform/workspace/LinuxWorkspace.h"
#include "support/DiagnosticsCapture.h"
#include "support/XvfbWindowManager.h"

#include <QDesktopServices>
#include <QObject>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Stands in for the desktop's browser: QDesktopServices hands it every address of its scheme.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    explicit UrlRecorder(const QString& scheme)
        : m_scheme(scheme)
    {
        // The handler is registered for the whole process, so the destructor must remove it before
        // this object is gone.
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(m_scheme); }

    // QDesktopServices calls this by its name, "open", through the meta-object system, so it must
    // stay invokable and keep that name.
    Q_INVOKABLE void open(const QUrl& url) { opened.append(url); }

    QList<QUrl> opened;

private:
    QString m_scheme;
};

} // namespace

TEST(SlapActionRunner, NormalizedURLAddsHttpsOnlyWhereThereIsNoScheme)
{
    struct Case
    {
        QString typed;
        std::optional<QString> opened;
    };
    // A colon alone does not make a scheme: "localhost:3000" is read as host and port and gets
    // https. 99999 is beyond the highest port, 65535, so that text is kept as typed, with
    // "localhost" as its scheme. Outer white space is trimmed, while blank text or a space inside
    // the host gives no URL.
    const Case cases[] = {
        {"  example.com/docs \n", "https://example.com/docs"},
        {"https://example.com", "https://example.com"},
        {"http://example.com/a?b=c#d", "http://example.com/a?b=c#d"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"slack://open", "slack://open"},
        {"localhost:3000", "https://localhost:3000"},
        {"example.com:8080/status", "https://example.com:8080/status"},
        {"localhost:99999", "localhost:99999"},
        {"   \t\n", std::nullopt},
        {"", std::nullopt},
        {"exa mple.com", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const std::optional<QUrl> url = SlapActionRunner::normalizedURL(c.typed);
        // Stops the test on a mismatch, so c.opened is sure to hold a value when it is read below.
        ASSERT_EQ(url.has_value(), c.opened.has_value());
        if (url) {
            EXPECT_EQ(url->toString(), *c.opened);
        }
    }
}

TEST(SlapActionRunner, EveryKindButNoneLogsTriggerAndKind)
{
    struct Case
    {
        SlapActionKind kind;
        SlapActionTrigger trigger;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {SlapActionKind::none, SlapActionTrigger::hard, {}},
        {SlapActionKind::openApplication, SlapActionTrigger::light, {"Action trigger=Light slap kind=openApplication"}},
        {SlapActionKind::openWebsite, SlapActionTrigger::medium, {"Action trigger=Medium slap kind=openWebsite"}},
        {SlapActionKind::hideAllApps, SlapActionTrigger::hard, {"Action trigger=Hard slap kind=hideAllApps"}},
        {SlapActionKind::closeAllAppsDangerous,
         SlapActionTrigger::hard,
         {"Action trigger=Hard slap kind=closeAllAppsDangerous"}},
    };
    // No display and empty texts: nothing can be opened, hidden or quit, and the line is written all the same.
    LinuxWorkspace workspace{QByteArray()};
    SlapActionRunner runner(workspace);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.kind)));
        // Made anew for each case, so the lines compared belong to this run alone.
        DiagnosticsCapture diagnostics;
        runner.run(SlapActionRule{c.kind, {}, {}}, c.trigger);
        EXPECT_EQ(diagnostics.lines(), c.lines);
    }
}

TEST(SlapActionRunner, OpenWebsiteHandsTheNormalizedAddressToTheDesktop)
{
    UrlRecorder browser("https");
    LinuxWorkspace workspace{QByteArray()};
    SlapActionRunner runner(workspace);
    DiagnosticsCapture diagnostics;
    // The application path is filled in to show that the website action does not use it.
    runner.run(SlapActionRule{SlapActionKind::openWebsite, "/ignored.desktop", " example.com:8080/status "},
               SlapActionTrigger::medium);
    // A blank address has no normalized URL, so it must add nothing to the list checked below.
    runner.run(SlapActionRule{SlapActionKind::openWebsite, {}, "  "}, SlapActionTrigger::medium);
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl("https://example.com:8080/status")});
}

// Hiding sends WM_CHANGE_STATE and quitting sends _NET_CLOSE_WINDOW, but both must pick the same
// windows. Of the five clients, the test's own, the dock and the one kept off the taskbar are
// passed over.
TEST(SlapActionRunner, HidingAndQuittingSpareThisProgramAndNonRegularApplications)
{
    struct Case
    {
        SlapActionKind kind;
        QByteArray request;
    };
    for (const Case& c : {Case{SlapActionKind::hideAllApps, "WM_CHANGE_STATE"},
                          Case{SlapActionKind::closeAllAppsDangerous, "_NET_CLOSE_WINDOW"}}) {
        SCOPED_TRACE(c.request.constData());
        XvfbWindowManager manager;
        ASSERT_FALSE(manager.displayName().isEmpty());
        // The first window carries this process's id, which is how the runner's own program is
        // recognised.
        const quint32 ownPid = getpid();
        manager.addClient({ownPid, {}, {"_NET_WM_WINDOW_TYPE_NORMAL"}, {}});
        const quint32 browser = manager.addClient({100, {}, {"_NET_WM_WINDOW_TYPE_NORMAL"}, {}});
        manager.addClient({200, {}, {"_NET_WM_WINDOW_TYPE_DOCK"}, {}});
        manager.addClient({300, {}, {"_NET_WM_WINDOW_TYPE_NORMAL"}, {"_NET_WM_STATE_SKIP_TASKBAR"}});
        // A window that gives no process id, type or state still counts as a regular application.
        const quint32 terminal = manager.addClient({{}, {}, {}, {}});

        LinuxWorkspace workspace(manager.displayName());
        SlapActionRunner runner(workspace);
        DiagnosticsCapture diagnostics;
        runner.run(SlapActionRule{c.kind, {}, {}}, SlapActionTrigger::hard);
        QList<quint32> windows;
        for (const XvfbWindowManager::Request& request : manager.takeRequests()) {
            EXPECT_EQ(request.type, c.request);
            windows.append(request.window);
        }
        // The order matters as well: requests come in the order in which the windows were added.
        EXPECT_EQ(windows, (QList<quint32>{browser, terminal}));
    }
}

#include "SlapActionRunnerTest.moc"
