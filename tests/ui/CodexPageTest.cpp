/*
 * Tests the Codex page against a real configuration file in a temporary HOME. CodexTab opens the
 * view on that page and finds its controls by title or object name, so the tests click and read as
 * a user would. Clicking Install or Remove changes the file, the status and dot follow it, and an
 * alert reports the outcome and must be dismissed. Changes made to the file from outside are
 * waited for. The last test sends a reaction through a real server on a loopback port and measures
 * when it arrives.
 */
#include "ui/pages/CodexPage.h"

#include "PageFixture.h"
#include "agent/CodexHookInstaller.h"
#include "agent/CodexReactionServer.h"
#include "ui/controls/CustomToggle.h"
#include "ui/controls/GlassButton.h"
#include "ui/controls/HookStatusDot.h"
#include "ui/controls/SecondaryGlassButton.h"
#include "ui/pages/CodexHookActions.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QMessageBox>
#include <QTcpServer>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace {

const QString installedMessage =
    QStringLiteral("Installed. Open a new Codex thread or restart Codex so it reviews and loads the hook.");
const QString removedMessage =
    QStringLiteral("Removed. Open a new Codex thread or restart Codex for the change to fully apply.");
const QColor green(52, 199, 89);
const QColor orange(255, 149, 0);

// Port 0 lets the system pick a free port. The probe closes on return, which frees the number for
// the server under test.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Holds the fixture together with the page it shows. The page reference is bound from app, so app
// must stay declared before it.
struct CodexTab
{
    explicit CodexTab(quint16 port = 0)
        : app([port] {
            PageFixture::Options options;
            options.tab = AppTab::codex;
            options.reactionServerPort = port;
            return options;
        }())
        , page(app.page<CodexPage>())
    {}

    // Matches the exact title and gives null when there is no such button of the wanted type. The
    // type narrows the search, as removeButton() does.
    template <class Button> Button* button(const QString& title) const
    {
        for (Button* candidate : page.findChildren<Button*>())
            if (candidate->text() == title)
                return candidate;
        return nullptr;
    }
    QString status() const { return page.findChild<QLabel*>(QStringLiteral("hookStatus"))->text(); }
    QColor dot() const { return page.findChild<HookStatusDot*>()->colour(); }
    QAbstractButton* removeButton() const { return button<SecondaryGlassButton>(QStringLiteral("Remove Hook")); }
    // The title must belong to a button on the page, since the result of the search is passed on
    // unchecked.
    void click(const QString& title) const { QTest::mouseClick(button<QAbstractButton>(title), Qt::LeftButton); }
    // Presses the alert's one button, as the user does to go on.
    void dismissAlert() const
    {
        // Fails when no alert is open, so a test cannot dismiss one that never appeared.
        QMessageBox* alert = app.view->codexAlert();
        ASSERT_NE(alert, nullptr);
        ASSERT_EQ(alert->buttons().size(), 1);
        EXPECT_EQ(alert->buttons().front()->text(), QStringLiteral("OK"));
        QTest::mouseClick(alert->buttons().front(), Qt::LeftButton);
        // Dismissing also clears the message, which lets a later action in the same test be told
        // from this one.
        EXPECT_EQ(app.view->codexMessage(), std::nullopt);
    }
    // A missing file reads as empty text, so checks that something is absent also hold when the
    // file is gone.
    QString config() const
    {
        QFile file(app.home.filePath(QStringLiteral(".codex/config.toml")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    PageFixture app;
    CodexPage& page;
};

} // namespace

TEST(CodexPage, InstallTurnsReactionsOnAndTheStatusAndRemoveButtonFollow)
{
    CodexTab tab;
    // The starting state: no configuration file, so no hook, and reactions off.
    EXPECT_EQ(tab.status(), QStringLiteral("Not installed"));
    EXPECT_EQ(tab.dot(), orange);
    EXPECT_FALSE(tab.removeButton()->isEnabled());
    EXPECT_FALSE(tab.app.settings->codexReactionsEnabled());

    // One click has to both write the hook and switch the server setting on.
    tab.click(QStringLiteral("Install Hook"));
    EXPECT_TRUE(tab.app.settings->codexReactionsEnabled());
    EXPECT_EQ(tab.app.view->codexMessage(), installedMessage);
    ASSERT_NE(tab.app.view->codexAlert(), nullptr);
    EXPECT_EQ(tab.app.view->codexAlert()->text(), QStringLiteral("Codex Reactions"));
    EXPECT_EQ(tab.app.view->codexAlert()->informativeText(), installedMessage);
    tab.dismissAlert();
    EXPECT_EQ(tab.status(), QStringLiteral("Installed"));
    EXPECT_EQ(tab.dot(), green);
    EXPECT_TRUE(tab.removeButton()->isEnabled());
    // The marker line sets the page's own block apart from the rest of the file.
    EXPECT_TRUE(tab.config().contains(QStringLiteral("# BEGIN BONKLY CODEX REACTIONS")));

    tab.click(QStringLiteral("Remove Hook"));
    EXPECT_EQ(tab.app.view->codexMessage(), removedMessage);
    tab.dismissAlert();
    EXPECT_EQ(tab.status(), QStringLiteral("Not installed"));
    EXPECT_EQ(tab.dot(), orange);
    EXPECT_FALSE(tab.removeButton()->isEnabled());
    // No marker may remain, whether the block was cut out or the file removed.
    EXPECT_FALSE(tab.config().contains(QStringLiteral("BONKLY")));
    // Removing leaves the server switch alone.
    EXPECT_TRUE(tab.app.settings->codexReactionsEnabled());
}

TEST(CodexPage, CustomHooksAreLeftAloneWithTheSwitchAndRemoveButtonAsTheyWere)
{
    CodexTab tab;
    // A hooks table without the page's markers counts as the user's own.
    const QByteArray own = "model = \"o4\"\n\n[hooks]\nStop = []\n";
    tab.app.home.writeFile(QStringLiteral(".codex/config.toml"), own);
    // The file was written behind the page's back, so the new status arrives later, through the
    // event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab.status() == QStringLiteral("Custom hooks detected"); }, 30000));
    EXPECT_EQ(tab.dot(), orange);

    tab.click(QStringLiteral("Install Hook"));
    EXPECT_EQ(
        tab.app.view->codexMessage(),
        QStringLiteral("Codex already has custom hooks. Bonkly left them alone so it does not break your setup."));
    EXPECT_FALSE(tab.app.settings->codexReactionsEnabled());
    tab.dismissAlert();
    EXPECT_EQ(tab.status(), QStringLiteral("Custom hooks detected"));
    EXPECT_FALSE(tab.removeButton()->isEnabled());
    // Compared byte for byte: being left alone means that not even formatting changes.
    EXPECT_EQ(tab.config().toUtf8(), own);
    // The absence of a backup shows that the refusal came before any writing began.
    EXPECT_FALSE(QFile::exists(tab.app.home.filePath(QStringLiteral(".codex/config.toml.bonkly-backup"))));
}

TEST(CodexPage, TheStatusFollowsChangesMadeOutsideThePage)
{
    CodexTab tab;
    // The tray menu installs with the delegate's installer and switches reactions on.
    CodexHookInstaller menuInstaller(tab.app.home.path(), tab.app.home.dataHome());
    // This installer is separate from the page's and works on the same folders, so the page can
    // learn of the change only from outside.
    ASSERT_EQ(menuInstaller.install(), std::nullopt);
    tab.app.settings->setCodexReactionsEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab.status() == QStringLiteral("Installed"); }, 30000));
    EXPECT_TRUE(tab.removeButton()->isEnabled());
    CustomToggle* toggle = tab.page.findChild<CustomToggle*>();
    EXPECT_EQ(toggle->title(), QStringLiteral("Enable reaction server"));
    EXPECT_TRUE(toggle->isOn());

    // Taken out by hand while the page is hidden: shown again, the page reads the file afresh.
    tab.app.view->setActiveTab(AppTab::general);
    QFile::remove(tab.app.home.filePath(QStringLiteral(".codex/config.toml")));
    tab.app.view->setActiveTab(AppTab::codex);
    // Checked without waiting: the status must be right as soon as the tab is shown again.
    EXPECT_EQ(tab.status(), QStringLiteral("Not installed"));

    // Replaced by an editor's save (a new file renamed over the old one) while the page is shown.
    tab.app.home.writeFile(QStringLiteral(".codex/config.toml.new"), "[hooks]\nStop = []\n");
    // QFile::rename() does not overwrite an existing file, so this step relies on config.toml
    // having been removed above.
    QFile::rename(tab.app.home.filePath(QStringLiteral(".codex/config.toml.new")),
                  tab.app.home.filePath(QStringLiteral(".codex/config.toml")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab.status() == QStringLiteral("Custom hooks detected"); }, 30000));
}

TEST(CodexPage, RemovingWhenTheConfigurationIsGoneStillReportsTheRemoval)
{
    CodexTab tab;
    tab.click(QStringLiteral("Install Hook"));
    tab.dismissAlert();
    ASSERT_TRUE(tab.removeButton()->isEnabled());
    // The file goes without the page being told, and the click follows at once, while the button
    // is still enabled from the install.
    QFile::remove(tab.app.home.filePath(QStringLiteral(".codex/config.toml")));
    tab.click(QStringLiteral("Remove Hook"));
    EXPECT_EQ(tab.app.view->codexMessage(), removedMessage);
    // Removing must not create an empty file where there was none.
    EXPECT_FALSE(QFile::exists(tab.app.home.filePath(QStringLiteral(".codex/config.toml"))));
    tab.dismissAlert();
    EXPECT_FALSE(tab.removeButton()->isEnabled());
}

TEST(CodexPage, TheSoundPackRowHasNoControlButItsComingSoonBadge)
{
    CodexTab tab;
    const auto* badge = tab.page.findChild<QLabel*>(QStringLiteral("comingSoon"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), QStringLiteral("Coming Soon"));
    // Collects the titles of the visible buttons, so an extra control on the sound pack row would
    // show up as an extra entry.
    QStringList buttons;
    for (const QAbstractButton* button : tab.page.findChildren<QAbstractButton*>())
        if (button->isVisible())
            buttons.append(button->text());
    // Sorted so the check does not depend on the order in which the page created its children. The
    // empty title comes first.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"", "Install Hook", "Remove Hook", "Test Current Pack"})); // "" is the switch
}

// The test reaction against the program's own server: the stand-in for the delegate starts it when the
// setting turns on, as applying the settings does.
TEST(CodexPage, TheTestReactionWaitsOnlyForAServerItHadToSwitchOn)
{
    struct Case
    {
        const char* name;
        bool reactionsOn;
    };
    for (const Case c : {Case{"reactions off", false}, Case{"reactions on", true}}) {
        SCOPED_TRACE(c.name);
        // A new port for each case, so a server from the previous one cannot answer or block the
        // next.
        const quint16 port = freeLoopbackPort();
        CodexTab tab(port);
        QElapsedTimer sinceClick;
        // -1 means that nothing has arrived. It is atomic so the handler may write it from a
        // thread other than the test's.
        std::atomic<qint64> arrivedAfterMs = -1;
        std::mutex mutex;
        std::optional<AgentReaction> received;
        CodexReactionServer server(
            [&](const AgentReaction& reaction) {
                arrivedAfterMs = sinceClick.elapsed();
                const std::lock_guard lock(mutex);
                received = reaction;
            },
            port);
        // Connected before the setting is applied below. With reactions on, the server is
        // therefore already started before the click; with reactions off, the click itself starts
        // it.
        QObject::connect(tab.app.settings.get(), &SettingsStore::codexReactionsEnabledChanged, &tab.page, [&] {
            if (tab.app.settings->codexReactionsEnabled())
                server.start();
        });
        tab.app.settings->setCodexReactionsEnabled(c.reactionsOn);

        // The clock starts just before the click, so the measured time includes any wait the page
        // adds for the server.
        sinceClick.start();
        tab.click(QStringLiteral("Test Current Pack"));
        EXPECT_TRUE(tab.app.settings->codexReactionsEnabled());
        EXPECT_EQ(tab.app.view->codexMessage(), std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return arrivedAfterMs >= 0; }, 30000));
        // A server that was already on gets the reaction before the start delay has passed. One
        // that the click had to switch on gets it no earlier than that delay.
        if (c.reactionsOn)
            EXPECT_LT(arrivedAfterMs, CodexHookActions::testDelayAfterStartMs);
        else
            EXPECT_GE(arrivedAfterMs, CodexHookActions::testDelayAfterStartMs);
        const std::lock_guard lock(mutex);
        EXPECT_EQ(received->hook, CodexHookEvent::postToolUse);
        EXPECT_EQ(received->variant, QStringLiteral("success"));
        EXPECT_EQ(received->level, 2);
        EXPECT_EQ(received->summary, QStringLiteral("Codex pack test"));
    }
}
