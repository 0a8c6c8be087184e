#include "app/DashboardWindow.h"

#include "app/AppDelegate.h"
#include "app/SingleInstance.h"
#include "app/StatusItem.h"
#include "support/ProgramHome.h"
#include "support/RecordingAlertPresenter.h"
#include "support/TempHome.h"
#include "ui/BonklyControlsView.h"
#include "ui/BonklyMainLayout.h"
#include "ui/ContentView.h"
#include "ui/DropdownPill.h"
#include "ui/TabButton.h"
#include "ui/ToggleSwitch.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The delegate over the real engine in a temporary HOME without sensors.
struct Launched
{
    explicit Launched(bool onboardingComplete = true)
    {
        program.store([&](IniUserDefaults& defaults) {
            defaults.setBool(QStringLiteral("onboardingComplete"), onboardingComplete);
        });
        delegate = program.launch(std::make_unique<RecordingAlertPresenter>());
    }
    ~Launched() { delegate->applicationWillTerminate(); }

    DashboardWindow* window() const { return delegate->dashboardWindow(); }

    ProgramHome program;
    const TempHome& home = program.home();
    std::unique_ptr<AppDelegate> delegate;
};

// The program's environment for a second start: the same HOME and runtime folder, no session bus.
QProcessEnvironment programEnvironment(const TempHome& home, const QString& runtime)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.configHome());
    environment.insert("XDG_DATA_HOME", home.dataHome());
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    return environment;
}

QString makeRuntimeFolder(const TempHome& home)
{
    const QString runtime = home.path() + "/runtime";
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return runtime;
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
    window->move(window->pos() + QPoint(37, -21));
    const QPoint moved = window->pos();
    auto* layout = window->contentView()->mainLayout();
    layout->selectTab(AppTab::audio);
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->pos() == start + QPoint(40, 30); }, 5000)) << window->pos().x();
    const QPoint dragged = window->pos();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(320, 300));
    QTest::mouseMove(window, QPoint(360, 340));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(360, 340));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->pos(), dragged);
}

TEST(SingleInstance, ASecondStartExitsZeroAndTheFirstShowsItsDashboard)
{
    Launched app;
    const QString runtime = makeRuntimeFolder(app.home);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    SingleInstance first(runtime);
    ASSERT_TRUE(first.claim());
    QObject::connect(&first, &SingleInstance::showRequested, app.delegate.get(), &AppDelegate::showDashboard);
    app.window()->close();
    ASSERT_FALSE(app.window()->isVisible());

    QProcess second;
    second.setProcessEnvironment(programEnvironment(app.home, runtime));
    second.start(QStringLiteral(BONKLY_EXECUTABLE));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.window()->isVisible(); }, 60000));
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST(SingleInstance, TwoRunningProgramsInOneHomeLeaveOne)
{
    TempHome home;
    const QString runtime = makeRuntimeFolder(home);
    QProcess first;
    first.setProcessEnvironment(programEnvironment(home, runtime));
    first.start(QStringLiteral(BONKLY_EXECUTABLE));
    ASSERT_TRUE(first.waitForStarted(60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(runtime + "/bonkly.socket"); }, 60000));
    QProcess second;
    second.setProcessEnvironment(programEnvironment(home, runtime));
    second.start(QStringLiteral(BONKLY_EXECUTABLE));
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    EXPECT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0);
}

TEST(SingleInstance, ASocketLeftByACrashedRunDoesNotBlockStartUp)
{
    TempHome home;
    const QString runtime = makeRuntimeFolder(home);
    SingleInstance instance(runtime);
    // A bound socket whose process is gone: the file stays and connections are refused.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = instance.socketPath().toLocal8Bit();
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(stale);
    ASSERT_TRUE(QFileInfo::exists(instance.socketPath()));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_TRUE(instance.claim());
    SingleInstance later(runtime);
    EXPECT_FALSE(later.claim());
}

TEST(DashboardWindow, TabReachesEveryControlOfTheGeneralTab)
{
    Launched app;
    DashboardWindow* window = app.window();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QSet<QWidget*> reached;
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
    EXPECT_EQ(controls.size(), 10);
    for (QWidget* control : controls)
        EXPECT_TRUE(reached.contains(control)) << control->accessibleName().toStdString();
}

TEST(DashboardWindow, EscapeAndCtrlWHideItUnlessAMenuSheetOrAlertIsOpen)
{
    Launched app;
    DashboardWindow* window = app.window();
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
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pill->openMenu() == nullptr; }, 5000));
    EXPECT_TRUE(window->isVisible());

    const std::function<void()> opened[] = {
        [&] { view->setIsImportSheetPresented(true); },
        [&] { view->setCodexMessage(QStringLiteral("Hook installed.")); },
    };
    for (const auto& open : opened) {
        ASSERT_TRUE(activate());
        open();
        for (const auto& key : keys) {
            SCOPED_TRACE(key.name);
            QTest::keyClick(window, key.key, key.modifiers);
            EXPECT_TRUE(window->isVisible());
        }
        view->setIsImportSheetPresented(false);
        view->setCodexMessage(std::nullopt);
    }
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
    emit app.delegate->notifications().slapCountChanged();
    const StatusItem* item = app.delegate->statusItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->badgeCount(), std::optional<qint64>(1234));
    EXPECT_EQ(item->title(), QStringLiteral("👋 1234"));
    settings.setShowCountInMenuBar(false);
    EXPECT_EQ(item->badgeCount(), std::nullopt);
    EXPECT_EQ(item->title(), QStringLiteral("👋"));
}
