/*
 * Drives the real dashboard window with simulated mouse and key events and checks how it appears,
 * hides, moves and takes keyboard focus; a last test covers the status item's badge and title.
 * Each test launches the whole delegate in a temporary HOME and reaches the window through it.
 * Focus and key checks first make the window active and wait for that, because focus lookups and
 * key delivery depend on it. Hiding must keep the same window object with its position and
 * selected tab.
 */
#include "app/DashboardWindow.h"

#include "app/AppDelegate.h"
#include "app/StatusItem.h"
#include "support/ProgramHome.h"
#include "support/RecordingAlertPresenter.h"
#include "support/TempHome.h"
#include "ui/controls/DropdownPill.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/pages/BonklyControlsView.h"
#include "ui/window/BonklyMainLayout.h"
#include "ui/window/ContentView.h"
#include "ui/window/TabButton.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The delegate over the real engine in a temporary HOME without sensors.
struct Launched
{
    explicit Launched(bool onboardingComplete = true)
    {
        // Stored before launch so that start-up already sees it. With the flag true the content
        // view shows the main layout, which the tests fetch through mainLayout().
        program.store([&](IniUserDefaults& defaults) {
            defaults.setBool(QStringLiteral("onboardingComplete"), onboardingComplete);
        });
        delegate = program.launch(std::make_unique<RecordingAlertPresenter>());
    }
    // Shuts the program down before the members are destroyed.
    ~Launched() { delegate->applicationWillTerminate(); }

    DashboardWindow* window() const { return delegate->dashboardWindow(); }

    // `home` refers into `program`, and the delegate is declared last so that it is destroyed
    // first, while its HOME still exists.
    ProgramHome program;
    const TempHome& home = program.home();
    std::unique_ptr<AppDelegate> delegate;
};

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
    // Centred within the area the desktop leaves free. Two pixels in total, such as one on each
    // axis, allow for integer rounding of the centres.
    EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 2);
    // Asking for the dashboard again must reuse the window, not build a second one.
    app.delegate->showDashboard();
    EXPECT_EQ(app.window(), window);
    EXPECT_NE(qobject_cast<BonklyMainLayout*>(window->contentView()->currentView()), nullptr);
}

TEST(DashboardWindow, ClosingHidesItAndOpenBonklyShowsItAgainWhereItWas)
{
    Launched app;
    DashboardWindow* window = app.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // An offset from the centred start position, so that reopening at the default place would be
    // noticed.
    window->move(window->pos() + QPoint(37, -21));
    const QPoint moved = window->pos();
    auto* layout = window->contentView()->mainLayout();
    // Leaves the first tab, so that a rebuilt or reset layout would show in the checks at the end.
    layout->selectTab(AppTab::audio);
    // closeWindow() is static and is handed no window, so this one is made the active window
    // before the call.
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
    // Pressed 10 pixels from the top and moved from (320, 10) to (360, 40), the window should
    // travel by (40, 30).
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(320, 10));
    QTest::mouseMove(window, QPoint(360, 40));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(360, 40));
    // The move may take effect a little later, so the position is polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->pos() == start + QPoint(40, 30); }, 5000)) << window->pos().x();
    const QPoint dragged = window->pos();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(320, 300));
    QTest::mouseMove(window, QPoint(360, 340));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(360, 340));
    // Gives a wrongly started move the chance to happen; without it the check could pass too
    // early.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->pos(), dragged);
}

TEST(DashboardWindow, TabReachesEveryControlOfTheGeneralTab)
{
    Launched app;
    DashboardWindow* window = app.window();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QSet<QWidget*> reached;
    // More presses than the 10 controls expected below, which leaves room for other widgets in the
    // focus chain.
    for (int press = 0; press < 24; ++press) {
        // Asked for again on each turn, because every Tab press may move the focus.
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
    // Keeps the loop below from passing on an empty or incomplete list when a control type is no
    // longer found.
    EXPECT_EQ(controls.size(), 10);
    for (QWidget* control : controls)
        EXPECT_TRUE(reached.contains(control)) << control->accessibleName().toStdString();
}

TEST(DashboardWindow, EscapeAndCtrlWHideItUnlessAMenuSheetOrAlertIsOpen)
{
    Launched app;
    DashboardWindow* window = app.window();
    // Brings the window back after a key has hidden it, and reports whether it became active.
    const auto activate = [&] {
        app.delegate->showDashboard();
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window);
    };
    const struct
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Escape", Qt::Key_Escape, Qt::NoModifier}, {"Ctrl+W", Qt::Key_W, Qt::ControlModifier}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        ASSERT_TRUE(activate());
        QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
        EXPECT_FALSE(window->isVisible());
    }

    BonklyControlsView* view = window->contentView()->mainLayout()->controlsView();
    ASSERT_TRUE(activate());
    DropdownPill* pill = window->findChild<DropdownPill*>();
    QTest::mouseClick(pill, Qt::LeftButton);
    QMenu* menu = pill->openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // Sent to the menu, Escape must close the menu alone. The menu goes away asynchronously, so
    // its absence is awaited before the window is checked.
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pill->openMenu() == nullptr; }, 5000));
    EXPECT_TRUE(window->isVisible());

    // The import sheet and the message alert are opened through the view's state, one per round of
    // the loop below.
    const std::function<void()> opened[] = {
        [&] { view->setIsImportSheetPresented(true); },
        [&] { view->setCodexMessage(QStringLiteral("Hook installed.")); },
    };
    for (const auto& open : opened) {
        ASSERT_TRUE(activate());
        open();
        for (const auto& key : keys) {
            SCOPED_TRACE(key.name);
            // Sent to the window itself, so the key reaches the code that would hide it whatever
            // has the focus.
            QTest::keyClick(window, key.key, key.modifiers);
            EXPECT_TRUE(window->isVisible());
        }
        // Clears both states, whichever this round opened, so the next round starts without an
        // overlay.
        view->setIsImportSheetPresented(false);
        view->setCodexMessage(std::nullopt);
    }
    // With everything closed again Escape hides the window, so the block lasts no longer than the
    // overlay.
    ASSERT_TRUE(activate());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST(StatusItem, TheTrayBadgeShowsTheCountOnlyWhileAskedAndTheTooltipKeepsTheTitle)
{
    Launched app;
    SettingsStore& settings = app.delegate->settings();
    settings.setShowCountInMenuBar(true);
    settings.setTotalSlapCount(1234);
    // The count was written straight to the store, so the notice that the count changed is sent by
    // hand.
    emit app.delegate->notifications().slapCountChanged();
    const StatusItem* item = app.delegate->statusItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->badgeCount(), std::optional<qint64>(1234));
    EXPECT_EQ(item->title(), QStringLiteral("👋 1234"));
    // No notice is sent this time: changing the switch must by itself remove the badge and shorten
    // the title.
    settings.setShowCountInMenuBar(false);
    EXPECT_EQ(item->badgeCount(), std::nullopt);
    EXPECT_EQ(item->title(), QStringLiteral("👋"));
}
