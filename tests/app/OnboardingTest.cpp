/*
 * Runs the onboarding screen against a real AppDelegate and engine, with a fake sensor device
 * supplying the motion. Sensor reports go through the fake device to the engine, the slap count
 * reaches the settings through the main loop, and the view turns that count into progress and
 * finally into completion. The Onboarding fixture prepares the stored defaults first, then
 * launches the delegate, then builds the view; each test calls show() itself. Results are read
 * both from the live settings and from the configuration stored on disk.
 */
#include "app/AlertPresenter.h"
#include "app/AppDelegate.h"
#include "app/EngineFactory.h"
#include "app/MenuSelector.h"
#include "engine/controller/SlapController.h"
#include "platform/defaults/IniUserDefaults.h"
#include "support/DiagnosticsCapture.h"
#include "support/FakeHidrawTree.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"
#include "ui/DashboardContext.h"
#include "ui/OnboardingView.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

namespace {

constexpr int generousWaitMs = 30000;

// Builds an 18-byte report with the z axis as a 32-bit fixed-point number at offset 14, where
// 65536 stands for 1 g: 1.0 gives 65536 and 3.0 gives 196608. The other bytes stay zero, so x and
// y read as no acceleration.
std::vector<std::uint8_t> report(double zInG)
{
    std::vector<std::uint8_t> bytes(18, 0);
    const std::int32_t z = static_cast<std::int32_t>(zInG * 65536);
    std::memcpy(bytes.data() + 14, &z, 4);
    return bytes;
}

// Alerts would need a modal loop; these tests raise none.
class SilentAlertPresenter final : public AlertPresenter
{
public:
    void showAlert(const QString&, const QString&) override {}
};

// The delegate over the real engine in a temporary HOME whose sysfs and /dev hold the motion sensor as a
// FIFO (or nothing), with the onboarding screen of its dashboard.
struct Onboarding
{
    explicit Onboarding(bool withSensor = true, const std::function<void(IniUserDefaults&)>& stored = {})
    {
        if (withSensor)
            tree.addDevice(sensor, FakeHidrawTree::appleVendorID, 0x8104, FakeHidrawTree::motionSensorDescriptor);
        QDir(home.path()).mkpath(QStringLiteral("proc"));
        {
            // Lives only in this block, so the store is gone before the delegate opens the same
            // configuration. The callback runs after the cooldown is set and may therefore replace
            // it.
            IniUserDefaults defaults(home.configHome());
            // Slaps written back to back: no cooldown swallows one.
            defaults.setDouble(QStringLiteral("cooldown"), 0);
            if (stored)
                stored(defaults);
        }
        const AppDelegate::Environment environment{home.path(),
                                                   home.configHome(),
                                                   home.dataHome(),
                                                   QStringLiteral("/opt/bonkly/bin/bonkly"),
                                                   "/nonexistent",
                                                   0};
        const EngineFactory::Roots roots{tree.sysfsRoot(),
                                         tree.devRoot(),
                                         (home.path() + "/proc").toStdString(),
                                         EngineFactory::resourceFolder(QStringLiteral("/nonexistent"))};
        delegate = std::make_unique<AppDelegate>(
            environment, EngineFactory(environment, roots), std::make_unique<SilentAlertPresenter>());
        // Must come before the context and the view, which are built on the delegate's settings
        // and slap controller.
        delegate->applicationDidFinishLaunching();
        context = std::make_unique<DashboardContext>(
            DashboardContext{delegate->settings(), delegate->slapController(), delegate->notifications(), {}, {}});
        view = std::make_unique<OnboardingView>(*context);
    }
    ~Onboarding()
    {
        // The view goes first because it works on objects of the delegate, which must not shut
        // down beneath it.
        view.reset();
        delegate->applicationWillTerminate();
    }

    SettingsStore& settings() const { return delegate->settings(); }
    QString progressText() const { return view->findChild<QLabel*>(QStringLiteral("progress"))->text(); }

    void feed(double zInG)
    {
        // Waits for each report to be read before the next is written, so the engine gets them one
        // by one and in order. A failed ASSERT leaves only this function, not the calling test.
        tree.writeReport(sensor, report(zInG));
        ASSERT_TRUE(tree.waitUntilRead(sensor, std::chrono::milliseconds(generousWaitMs)));
    }
    // Rest long enough to learn gravity and leave the refractory time, one sharp bump, rest again; then the
    // count the controller posts to the main loop.
    void slap()
    {
        // Taken before any report is written, so a count that arrives early is still seen as a
        // change. One slap is 300 + 1 + 150 = 451 reports.
        const qint64 before = settings().totalSlapCount();
        for (int i = 0; i < 300; ++i)
            feed(1.0);
        feed(3.0);
        for (int i = 0; i < 150; ++i)
            feed(1.0);
        // qWaitFor runs the event loop, without which the posted count would never reach the
        // settings.
        ASSERT_TRUE(QTest::qWaitFor([&] { return settings().totalSlapCount() != before; }, generousWaitMs));
    }
    void slaps(int count)
    {
        for (int i = 0; i < count; ++i)
            slap();
    }
    bool waitForCompletion() const
    {
        return QTest::qWaitFor([&] { return settings().onboardingComplete(); }, generousWaitMs);
    }
    // Opens the configuration anew, so a test sees what was stored and not what the running
    // settings hold in memory.
    IniUserDefaults storedFile() const { return IniUserDefaults(home.configHome()); }

    static inline const std::string sensor = "hidraw1";
    // Members are destroyed in reverse order: the view, the context and the delegate go before the
    // device tree and the home they use.
    TempHome home;
    DiagnosticsCapture diagnostics;
    FakeHidrawTree tree;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<DashboardContext> context;
    std::unique_ptr<OnboardingView> view;
};

} // namespace

TEST(OnboardingView, ThreeSlapsCompleteOnboardingWithPain)
{
    // Stored as off, so the check after show() proves that the screen itself switched the program
    // on.
    Onboarding app(true, [](IniUserDefaults& defaults) { defaults.setBool(QStringLiteral("isEnabled"), false); });
    QSignalSpy completed(&app.delegate->notifications(), &Notifications::onboardingCompleted);
    app.view->show();
    EXPECT_TRUE(app.settings().isEnabled());
    EXPECT_EQ(app.settings().voicePack().rawValue(), QStringLiteral("pain"));
    // isVisibleTo asks about the button's own state relative to the view, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(app.view->findChild<QPushButton*>()->isVisibleTo(app.view.get()));
    EXPECT_EQ(app.progressText(), QStringLiteral("0/3"));

    for (const char* expected : {"1/3", "2/3", "3/3"}) {
        app.slap();
        EXPECT_EQ(app.progressText(), QString::fromLatin1(expected));
    }
    // The third count stays on screen for a moment.
    EXPECT_FALSE(app.settings().onboardingComplete());
    ASSERT_TRUE(app.waitForCompletion());
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(app.storedFile().textForKey(QStringLiteral("voicePack")), QStringLiteral("pain"));
    EXPECT_EQ(app.storedFile().boolForKey(QStringLiteral("onboardingComplete")), true);

    // Later slaps and a later pack choice are not undone by a second completion.
    app.delegate->perform(MenuSelector::selectVoicePack, QStringLiteral("goat"));
    app.slaps(3);
    // Twice the completion pause, so a second completion started by these slaps would have fired
    // by now.
    QTest::qWait(OnboardingView::completionPauseMs * 2);
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(app.settings().voicePack().rawValue(), QStringLiteral("goat"));
}

TEST(OnboardingView, CountsFromTheStartingCountThroughAResetAndKeepsPainOverAMenuChoice)
{
    // Two slaps are already counted, so progress is the total minus 2: the first slap makes the
    // total 3 and the screen shows 1/3.
    Onboarding app(true, [](IniUserDefaults& defaults) { defaults.setInteger(QStringLiteral("totalSlapCount"), 2); });
    app.view->show();
    EXPECT_EQ(app.view->startingSlapCount(), 2);
    app.slap();
    EXPECT_EQ(app.progressText(), QStringLiteral("1/3"));

    app.delegate->perform(MenuSelector::resetCount, {});
    // The total is now 0, below the starting count of 2, and progress stops at zero instead of
    // going negative.
    EXPECT_EQ(app.progressText(), QStringLiteral("0/3"));
    app.delegate->perform(MenuSelector::selectVoicePack, QStringLiteral("goat"));
    // The starting count stays 2 after the reset, so three slaps give 3 - 2 = 1. Two more bring
    // the total to 5 and complete the onboarding.
    app.slaps(3);
    EXPECT_EQ(app.progressText(), QStringLiteral("1/3"));
    app.slap();
    EXPECT_EQ(app.progressText(), QStringLiteral("2/3"));
    EXPECT_FALSE(app.settings().onboardingComplete());
    app.slap();
    ASSERT_TRUE(app.waitForCompletion());
    EXPECT_EQ(app.settings().totalSlapCount(), 5);
    EXPECT_EQ(app.storedFile().textForKey(QStringLiteral("voicePack")), QStringLiteral("pain"));
}

TEST(OnboardingView, SwitchesTheProgramOnOnlyWhenOff)
{
    for (const bool storedOn : {false, true}) {
        SCOPED_TRACE(storedOn ? "stored on" : "stored off");
        Onboarding app(true,
                       [&](IniUserDefaults& defaults) { defaults.setBool(QStringLiteral("isEnabled"), storedOn); });
        // Created after launch and before show(), so it counts only changes made from the moment
        // the screen appears.
        QSignalSpy writes(&app.settings(), &SettingsStore::isEnabledChanged);
        app.view->show();
        EXPECT_TRUE(app.settings().isEnabled());
        EXPECT_EQ(writes.count(), storedOn ? 0 : 1);
    }
}

TEST(OnboardingView, WithoutASensorSaysSoAndOffersAWayOn)
{
    Onboarding app(false);
    app.view->show();
    EXPECT_TRUE(app.delegate->slapController().accelerometerStartFailed());
    auto* way = app.view->findChild<QPushButton*>();
    ASSERT_TRUE(way->isVisibleTo(app.view.get()));
    EXPECT_EQ(way->text(), QStringLiteral("Continue without sensor"));
    QTest::mouseClick(way, Qt::LeftButton);
    // Checked without waiting: the button completes onboarding at once, with no pause as after the
    // third slap.
    EXPECT_TRUE(app.settings().onboardingComplete());
    EXPECT_EQ(app.storedFile().textForKey(QStringLiteral("voicePack")), QStringLiteral("pain"));
}
