/*
 * Launches the whole program delegate in a temporary HOME and checks that menu rows, selectors and
 * dashboard pages change the settings, the engine and the reaction server. Each test builds a
 * Launched, which stores settings first, launches second and terminates in its destructor. Tests
 * then act through a menu row, perform() or a widget, and compare the settings object, the INI
 * file read back, a text snapshot of the menu, recorded alerts and captured diagnostic lines.
 * Reactions arrive asynchronously, so those checks keep the event loop turning until the expected
 * line appears or a deadline passes.
 */
#include "app/AppDelegate.h"

#include "MenuSnapshot.h"
#include "agent/CodexHookInstaller.h"
#include "app/DashboardWindow.h"
#include "app/StatusItem.h"
#include "support/DiagnosticsCapture.h"
#include "support/ProgramHome.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"
#include "ui/controls/GlassButton.h"
#include "ui/controls/RevealContainer.h"
#include "ui/controls/SliderTrack.h"
#include "ui/pages/BonklyControlsView.h"
#include "ui/window/BonklyMainLayout.h"
#include "ui/window/ContentView.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMenu>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Alert = RecordingAlertPresenter::Alert;

// The delegate over the real engine in a temporary HOME without sensors and a reaction server on `port`
// (0: any free one).
struct Launched
{
    explicit Launched(const std::function<void(IniUserDefaults&)>& stored = {}, quint16 port = 0)
    {
        // Settings must be on disk before launch() below, because start-up reads and applies them.
        // The caller's callback runs last, so it can override the onboarding flag too.
        program.store([&](IniUserDefaults& defaults) {
            // Past the first-run screen, which would select its own pack when the dashboard opens.
            defaults.setBool(QStringLiteral("onboardingComplete"), true);
            if (stored)
                stored(defaults);
        });
        // The presenter writes into `alerts` through this pointer, so the vector has to outlive
        // the delegate.
        delegate = program.launch(std::make_unique<RecordingAlertPresenter>(&alerts), port);
    }
    // Runs the program's own shutdown while the delegate, the HOME and the diagnostics capture
    // still exist; members are destroyed after this body.
    ~Launched() { delegate->applicationWillTerminate(); }

    // Finds a row by object name, not by its visible text. findChild gives null for an unknown
    // key, so a test must name an existing row.
    QAction* row(const QString& key) const { return delegate->statusMenu().menu()->findChild<QAction*>(key); }
    QStringList menu() const
    {
        // Lets queued updates reach the menu before it is turned into text.
        QCoreApplication::processEvents();
        return menuSnapshot(*delegate->statusMenu().menu());
    }

    // Runs the event loop until a diagnostic line holds `text`; true when one came.
    bool waitForLine(const std::string& text) const
    {
        // An upper limit for slow machines; the loop ends as soon as the line is there. Processing
        // events also lets the delegate's own timers and queued calls run meanwhile.
        const QDeadlineTimer deadline(30000);
        while (!diagnostics.contains(text) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return diagnostics.contains(text);
    }

    // Declaration order matters here. `home` refers into `program`, and `diagnostics` exists
    // before the constructor body launches, so start-up lines are captured. `delegate` comes last
    // and is therefore destroyed first, while everything it uses is still alive.
    ProgramHome program;
    const TempHome& home = program.home();
    DiagnosticsCapture diagnostics;
    std::vector<Alert> alerts;
    std::unique_ptr<AppDelegate> delegate;
};

// A loopback port that nothing listens on at the moment.
quint16 freeLoopbackPort()
{
    // Port 0 makes the system choose a free port. The probe closes when it goes out of scope,
    // which releases the number for the delegate to listen on.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Sends one Stop reaction and returns the raw HTTP answer, or an empty array when no connection
// came about. The waitFor calls block without running this thread's event loop, so work queued for
// this thread is still pending on return.
QByteArray postReaction(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(30000))
        return {};
    // These 37 bytes are announced as Content-Length: 37. The length is computed, so the body can
    // be edited freely.
    const QByteArray body = R"({"event":"Stop","variant":"finished"})";
    socket.write("POST /reaction HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray answer;
    const QDeadlineTimer deadline(30000);
    // The answer has no length check here: it counts as complete when the server closes the
    // connection. The read after the loop collects bytes that arrived together with the close.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
    }
    return answer + socket.readAll();
}

} // namespace

TEST(AppDelegate, FirstLaunchAppliesTheDefaultsAndLeavesTheServerOff)
{
    Launched app;
    // With reactions off, applying the settings at start-up stops the server even though it never
    // ran, and that logs this line.
    EXPECT_TRUE(app.diagnostics.contains("Codex reaction server stopped"));
    EXPECT_EQ(app.delegate->settings().voicePack().rawValue(), QStringLiteral("sexy"));
    // Twice the 0.700 that the Screen Shake slider shows by default, as the row test below reads
    // it.
    EXPECT_DOUBLE_EQ(app.delegate->slapController().screenShaker().intensityMultiplier(), 1.4);
    EXPECT_DOUBLE_EQ(app.delegate->slapController().screenFlash().intensityMultiplier(), 1.0);
    EXPECT_TRUE(app.menu().contains("[x] Enabled"));
}

TEST(AppDelegate, AStoredPackThatIsGoneGivesWayToTheFirstOnOffer)
{
    Launched app([](IniUserDefaults& defaults) { defaults.setString(QStringLiteral("voicePack"), "gone"); });
    // The rows of the Voice Pack submenu carry the pack's raw value as object name, so the
    // expected pack comes from the menu and not from a fixed name.
    const QString first =
        app.delegate->statusMenu().menu()->findChild<QAction*>("Voice Pack")->menu()->actions().at(0)->objectName();
    EXPECT_EQ(app.delegate->settings().voicePack().rawValue(), first);
    // A second defaults object over the same folder shows that the replacement was stored, not
    // just held in memory.
    EXPECT_EQ(IniUserDefaults(app.home.configHome()).stringForKey(QStringLiteral("voicePack")), first);
}

TEST(AppDelegate, ARowWritesTheSettingAndTheMenuFollows)
{
    Launched app;
    app.row(QStringLiteral("Screen Shake"))->trigger();
    EXPECT_TRUE(app.delegate->settings().screenShakeEnabled());
    EXPECT_EQ(IniUserDefaults(app.home.configHome()).boolForKey(QStringLiteral("screenShakeEnabled")), true);
    const QStringList rows = app.menu();
    // Takes the row and the one after it, so the slider must directly follow its switch. A missing
    // row gives index -1 and a shorter list, which fails the comparison.
    EXPECT_EQ(rows.mid(rows.indexOf("[x] Screen Shake"), 2),
              (QStringList{"[x] Screen Shake", "<slider>   Intensity: = 0.700"}));

    // 0.29 has no exact binary form, and 0.29 * 100 comes out just below 29. The row must
    // therefore round: cutting off the fraction would show 28%.
    app.delegate->perform(MenuSelector::volumeChanged, 0.29);
    EXPECT_FLOAT_EQ(app.delegate->settings().volume(), 0.29f);
    EXPECT_TRUE(app.menu().contains("<slider> Volume: 29% = 0.290"));

    app.delegate->perform(MenuSelector::selectSensitivity, 9);
    // The text "1.0" could be converted to a number, so this proves that the payload's type is
    // checked before its value is used.
    app.delegate->perform(MenuSelector::selectCooldown, QStringLiteral("1.0"));
    EXPECT_EQ(app.delegate->settings().sensitivity(), SensitivityLevel::veryLow) << "out of range: nothing changes";
    EXPECT_DOUBLE_EQ(app.delegate->settings().cooldownInterval(), 0.75) << "wrong type: nothing changes";
}

TEST(AppDelegate, TheMasterSwitchLeavesTheReactionServerRunning)
{
    Launched app([](IniUserDefaults& defaults) { defaults.setBool(QStringLiteral("codexReactionsEnabled"), true); });
    app.row(QStringLiteral("Enabled"))->trigger();
    EXPECT_FALSE(app.delegate->settings().isEnabled());
    EXPECT_TRUE(app.menu().contains("[ ] Disabled"));

    // The server was launched with port 0, so its real port has to be asked for. A complete answer
    // shows that it still listens with the master switch off.
    const QByteArray answer = postReaction(app.delegate->codexReactionServer().port());
    EXPECT_TRUE(answer.endsWith("{\"ok\":true}\n")) << answer.toStdString();
    // The HTTP answer can come before the reaction is handled on this thread, so the line is
    // awaited separately. The request names no level, and the line reports level 1.
    const QDeadlineTimer deadline(30000);
    while (!app.diagnostics.contains(
               "Codex reaction hook=Stop variant=finished pack=developerPain sound=pain_stop_success level=1") &&
           !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(app.diagnostics.contains(
        "Codex reaction hook=Stop variant=finished pack=developerPain sound=pain_stop_success level=1"));
}

TEST(AppDelegate, HookActionsShowTheirOutcomeAndTheMenuFollows)
{
    // One hook action. `prepare` sets up the HOME after launch, `alert` is called after the action
    // and so can compute its text from the resulting state, and `hookRows` are the status row and
    // the removal row of the menu.
    struct Case
    {
        const char* name;
        std::function<void(Launched&)> prepare;
        MenuSelector action;
        std::function<Alert(Launched&)> alert;
        bool reactionsEnabledAfter;
        QStringList hookRows;
    };
    // A result that tests false means success; an error would test true.
    const auto installed = [](Launched& app) {
        ASSERT_FALSE(CodexHookInstaller(app.home.path(), app.home.dataHome()).install());
    };
    const Case cases[] = {
        {"installing turns reactions on",
         [](Launched&) {},
         MenuSelector::installCodexHook,
         [](Launched&) {
             return Alert{"Codex Reactions Installed",
                          "Open a new Codex thread or restart Codex so it reviews and loads the new hook."};
         },
         true,
         {"Codex Hook Installed", "Remove Codex Hook"}},
        {"a hooks table of the user's own refuses the install",
         [](Launched& app) { app.home.writeFile(".codex/config.toml", "[hooks]\nstop = \"mine\"\n"); },
         MenuSelector::installCodexHook,
         [](Launched&) {
             return Alert{"Could Not Install Codex Hook",
                          CodexHookInstallerError::existingHooksNeedManualMerge().errorDescription()};
         },
         false,
         {"Custom Hooks Detected", "(disabled) Remove Codex Hook"}},
        {"removing leaves reactions on",
         [&](Launched& app) {
             // Installs directly through the installer, which leaves the setting alone. Reactions
             // are therefore switched on by hand, so that the case can show removal does not
             // switch them off.
             installed(app);
             app.delegate->settings().setCodexReactionsEnabled(true);
         },
         MenuSelector::removeCodexHook,
         [](Launched&) {
             return Alert{"Codex Hook Removed",
                          "Open a new Codex thread or restart Codex for the change to fully apply."};
         },
         true,
         {"Install Codex Hook", "(disabled) Remove Codex Hook"}},
        {"an unreadable configuration fails the removal",
         [](Launched& app) { QDir(app.home.path()).mkpath(".codex/config.toml"); },
         MenuSelector::removeCodexHook,
         [](Launched& app) {
             // A directory stands where the file should be, so a second removal fails for the same
             // reason and supplies the expected text. Without an error the text would be empty.
             const auto error = CodexHookInstaller(app.home.path(), app.home.dataHome()).uninstall();
             return Alert{"Could Not Remove Codex Hook", error ? error->errorDescription() : QString()};
         },
         false,
         {"Install Codex Hook", "(disabled) Remove Codex Hook"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new program and HOME for each case, so no hook or setting carries over.
        Launched app;
        c.prepare(app);
        // Drops alerts from launch and preparation; the comparison below then demands exactly one,
        // from the action itself.
        app.alerts.clear();

        app.delegate->perform(c.action, {});

        EXPECT_EQ(app.alerts, std::vector<Alert>{c.alert(app)});
        EXPECT_EQ(app.delegate->settings().codexReactionsEnabled(), c.reactionsEnabledAfter);
        const QStringList rows = app.menu();
        // The two hook rows stand directly above the test row, hence the step back by 2.
        EXPECT_EQ(rows.mid(rows.indexOf("Test Codex Reaction") - 2, 2), c.hookRows) << rows.join('\n').toStdString();
    }
}

TEST(AppDelegate, TestReactionReachesTheServerAndWaitsForOneItHadToStart)
{
    struct Case
    {
        const char* name;
        bool reactionsEnabled;
        qint64 leastDelayMs; // a little under the wait, as timers may fire a few percent early
    };
    const Case cases[] = {{"reactions off", false, 300}, {"reactions on", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A port number fixed before launch, in place of 0, so the server has a known address even
        // when it is started later.
        Launched app(
            [&](IniUserDefaults& defaults) {
                defaults.setBool(QStringLiteral("codexReactionsEnabled"), c.reactionsEnabled);
            },
            freeLoopbackPort());
        // Started before the click, so the measured time covers the whole wait.
        QElapsedTimer sinceChosen;
        sinceChosen.start();

        app.row(QStringLiteral("Test Codex Reaction"))->trigger();

        EXPECT_TRUE(app.delegate->settings().codexReactionsEnabled());
        EXPECT_TRUE(app.waitForLine(
            "Codex reaction hook=PostToolUse variant=success pack=developerPain sound=pain_post_success level=2"));
        // Just a lower bound. With reactions already on it is 0, which always holds, so that case
        // checks arrival and not speed.
        EXPECT_GE(sinceChosen.elapsed(), c.leastDelayMs);
        EXPECT_TRUE(app.menu().contains("[x] Enable Reaction Server"));
    }
}

TEST(AppDelegate, TheTitleFollowsACountResetAndTheCountSwitchAtOnce)
{
    Launched app([](IniUserDefaults& defaults) { defaults.setInteger(QStringLiteral("totalSlapCount"), 42); });
    EXPECT_EQ(app.delegate->statusItem()->title(), QStringLiteral("\U0001F44B 42"));

    app.row(QStringLiteral("Reset Slap Count"))->trigger();
    // Read without running the event loop in between, so the title has to change within the
    // trigger itself.
    EXPECT_EQ(app.delegate->statusItem()->title(), QStringLiteral("\U0001F44B 0"));
    EXPECT_EQ(IniUserDefaults(app.home.configHome()).integerForKey(QStringLiteral("totalSlapCount")), 0);

    app.delegate->settings().setShowCountInMenuBar(false);
    EXPECT_EQ(app.delegate->statusItem()->title(), QStringLiteral("\U0001F44B"));
}

// The dashboard's pages in the running program: what they write is applied by the delegate at once.
TEST(AppDelegate, DashboardPagesDriveTheRunningProgram)
{
    Launched app([](IniUserDefaults& defaults) { defaults.setBool(QStringLiteral("onboardingComplete"), true); },
                 freeLoopbackPort());
    BonklyMainLayout* layout = app.delegate->dashboardWindow()->contentView()->mainLayout();
    ASSERT_NE(layout, nullptr);

    // A drag of the haptic slider on the Effects page sets the effect's strength to twice the setting.
    layout->selectTab(AppTab::effects);
    QWidget* effects = layout->controlsView()->page(AppTab::effects);
    auto* track = effects->findChild<RevealContainer*>(QStringLiteral("hapticIntensity"))->findChild<SliderTrack*>();
    // The drag target is computed from the track's width, so the page must be laid out first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return track->isVisible() && track->width() > 0; }, 30000));
    // Pressing on the knob's centre starts the drag there; releasing at a quarter of the width
    // should give about 0.25. The tolerance of 0.01 absorbs whole-pixel positions.
    const QPoint knob = track->knobRect().center().toPoint();
    QTest::mousePress(track, Qt::LeftButton, {}, knob);
    QTest::mouseMove(track, QPoint(track->width() / 4, knob.y()));
    QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(track->width() / 4, knob.y()));
    const double intensity = app.delegate->settings().hapticIntensity();
    EXPECT_NEAR(intensity, 0.25, 0.01);
    // Uses the value actually reached, so 0.25 must give 0.5 and a rounded 0.248 must give 0.496.
    EXPECT_DOUBLE_EQ(app.delegate->slapController().hapticFeedback().intensityMultiplier(), 2 * intensity);

    // "Test Current Pack" with reactions off: the delegate starts its server, the test reaches it after the wait.
    layout->selectTab(AppTab::codex);
    GlassButton* test = nullptr;
    // The page holds several buttons, so the right one is picked by its label.
    for (GlassButton* button : layout->controlsView()->page(AppTab::codex)->findChildren<GlassButton*>())
        if (button->text() == QStringLiteral("Test Current Pack"))
            test = button;
    ASSERT_NE(test, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return test->isVisible(); }, 30000));
    QElapsedTimer sinceClick;
    sinceClick.start();
    QTest::mouseClick(test, Qt::LeftButton);
    // The setting is already on when the click returns; the reaction itself follows after the
    // wait.
    EXPECT_TRUE(app.delegate->settings().codexReactionsEnabled());
    EXPECT_TRUE(app.waitForLine(
        "Codex reaction hook=PostToolUse variant=success pack=developerPain sound=pain_post_success level=2"));
    EXPECT_GE(sinceClick.elapsed(), 350);
}
