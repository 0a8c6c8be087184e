/*
 * Runs the real application delegate on a machine tree with no devices and checks what the user
 * meets: the window at start-up, hiding and reopening, dragging, onboarding, Tab order and the
 * tray item. Launched prepares the folders and the stored onboarding flag, then starts the
 * delegate, and ends it again in its destructor, so a test gets a whole program run of its own.
 * Tests act through the delegate, its settings and its notifications, and use waitFor where a
 * result depends on the event loop.
 */
#include "app/DashboardWindow.h"

#include "app/AppDelegate.h"
#include "app/MachineEngineFactory.h"
#include "app/StatusItem.h"
#include "support/TempHome.h"
#include "ui/BonklyMainLayout.h"
#include "ui/ContentView.h"
#include "ui/DropdownPill.h"
#include "ui/OnboardingView.h"
#include "ui/TabButton.h"
#include "ui/ToggleSwitch.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Swallows alerts, so that a message raised during a run cannot open a dialog and wait for an
// answer.
class SilentAlertPresenter final : public AlertPresenter
{
public:
    void showAlert(const QString&, const QString&) override {}
};

// The delegate over the real engine in a temporary HOME without sensors.
struct Launched
{
    explicit Launched(bool onboardingComplete = true)
    {
        for (const char* folder : {"root/sys", "root/dev", "root/proc"})
            QDir(home.path()).mkpath(QString::fromLatin1(folder));
        // The flag has to be stored before the delegate starts, because it decides between
        // onboarding and the main layout.
        IniUserDefaults(home.configHome()).setBool(QStringLiteral("onboardingComplete"), onboardingComplete);
        const AppDelegate::Environment environment{home.path(),
                                                   home.configHome(),
                                                   home.dataHome(),
                                                   QStringLiteral("/opt/bonkly/bin/bonkly"),
                                                   "/nonexistent",
                                                   0};
        const std::filesystem::path root = (home.path() + "/root").toStdString();
        const MachineEngineFactory::Roots roots{root / "sys",
                                                root / "dev",
                                                root / "proc",
                                                MachineEngineFactory::resourceFolder(QStringLiteral("/nonexistent"))};
        delegate = std::make_unique<AppDelegate>(
            environment, MachineEngineFactory(environment, roots), std::make_unique<SilentAlertPresenter>());
        delegate->applicationDidFinishLaunching();
    }
    // Termination runs while the members are still alive. After that the delegate goes before
    // home, which is declared first, so the folder outlives what was built over it.
    ~Launched() { delegate->applicationWillTerminate(); }

    DashboardWindow* window() const { return delegate->dashboardWindow(); }

    TempHome home;
    std::unique_ptr<AppDelegate> delegate;
};

// Runs the event loop in slices of up to 20 ms until the condition holds or the time is up. The
// condition is evaluated once more at the end, so one that came true in the last slice still
// counts; false means it timed out.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 60000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace

TEST(DashboardWindow, StartUpShowsOneFramelessTranslucentWindowOfTheCardsSize)
{
    Launched app;
    DashboardWindow* window = app.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(640, 660));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Bonkly"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 2);
    app.delegate->showDashboard();
    EXPECT_EQ(app.window(), window);
    EXPECT_NE(qobject_cast<BonklyMainLayout*>(window->contentView()->currentView()), nullptr);
}

TEST(DashboardWindow, ClosingHidesItAndOpenBonklyShowsItAgainWhereItWas)
{
    Launched app;
    DashboardWindow* window = app.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Takes the window off centre, so reopening it in the middle of the screen would show up
    // below.
    window->move(window->pos() + QPoint(37, -21));
    const QPoint moved = window->pos();
    auto* layout = window->contentView()->mainLayout();
    layout->selectTab(AppTab::audio);
    // closeWindow() is static and is told no window, so this one is made the active window first.
    QApplication::setActiveWindow(window);
    BonklyMainLayout::closeWindow();
    EXPECT_FALSE(window->isVisible());
    app.delegate->perform(MenuSelector::showDashboard, {});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(app.window(), window);
    EXPECT_EQ(window->pos(), moved);
    EXPECT_EQ(window->contentView()->mainLayout(), layout);
    EXPECT_EQ(layout->activeTab(), AppTab::audio);
}

TEST(DashboardWindow, DraggingTheTopStripMovesTheWindowAndDraggingBelowDoesNot)
{
    Launched app;
    DashboardWindow* window = app.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QPoint start = window->pos();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(320, 10));
    QTest::mouseMove(window, QPoint(360, 40));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(360, 40));
    // From (320, 10) to (360, 40) the pointer travels 40 right and 30 down, and the window has to
    // follow by the same amount. The new position may arrive only after further events, hence the
    // wait.
    EXPECT_TRUE(waitFor([&] { return window->pos() == start + QPoint(40, 30); }, 5000)) << window->pos().x();
    const QPoint dragged = window->pos();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(320, 300));
    QTest::mouseMove(window, QPoint(360, 340));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(360, 340));
    // A late move has to get its chance to arrive, or the comparison could pass too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->pos(), dragged);
}

TEST(ContentView, OnboardingGivesWayToTheMainLayoutOnGeneralWhenItCompletes)
{
    Launched app(false);
    ContentView* content = app.window()->contentView();
    EXPECT_NE(qobject_cast<OnboardingView*>(content->currentView()), nullptr);
    // Changing the setting is the only trigger. The new layout has to exist as soon as the setter
    // returns, while the transition is still running.
    app.delegate->settings().setOnboardingComplete(true);
    BonklyMainLayout* layout = content->mainLayout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->activeTab(), AppTab::general);
    EXPECT_TRUE(content->isTransitioning());
    EXPECT_TRUE(waitFor([&] { return !content->isTransitioning(); }));
    EXPECT_EQ(content->findChildren<OnboardingView*>().size(), 0);
    EXPECT_EQ(layout->graphicsEffect(), nullptr);
}

TEST(DashboardWindow, TabReachesEveryControlOfTheGeneralTab)
{
    Launched app;
    DashboardWindow* window = app.window();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QSet<QWidget*> reached;
    // 24 presses are more than twice the 10 controls, so it does not matter where the round
    // starts, and other widgets may take focus in between. The set ignores repeats.
    for (int press = 0; press < 24; ++press) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Tab);
        reached.insert(QApplication::focusWidget());
    }
    QList<QWidget*> controls;
    for (TabButton* button : window->findChildren<TabButton*>())
        controls.append(button);
    for (ToggleSwitch* toggle : window->findChildren<ToggleSwitch*>())
        controls.append(toggle);
    for (DropdownPill* pill : window->findChildren<DropdownPill*>())
        controls.append(pill);
    // Without this count an empty list would let the loop below pass with nothing checked.
    EXPECT_EQ(controls.size(), 10);
    for (QWidget* control : controls)
        EXPECT_TRUE(reached.contains(control)) << control->accessibleName().toStdString();
}

TEST(StatusItem, TheTrayBadgeShowsTheCountOnlyWhileAskedAndTheTooltipKeepsTheTitle)
{
    Launched app;
    SettingsStore& settings = app.delegate->settings();
    settings.setShowCountInMenuBar(true);
    settings.setTotalSlapCount(1234);
    // The test sends this notification itself after storing the count; hiding the count further
    // down works from the setting alone.
    emit app.delegate->notifications().slapCountChanged();
    const StatusItem* item = app.delegate->statusItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->badgeCount(), std::optional<qint64>(1234));
    EXPECT_EQ(item->title(), QStringLiteral("👋 1234"));
    settings.setShowCountInMenuBar(false);
    // The stored count is still 1234: hiding it yields an empty optional, not 0.
    EXPECT_EQ(item->badgeCount(), std::nullopt);
    EXPECT_EQ(item->title(), QStringLiteral("👋"));
}
