#include "app/AlertPresenter.h"
#include "app/AppDelegate.h"
#include "app/DashboardWindow.h"
#include "app/MachineEngineFactory.h"
#include "app/MenuSelector.h"
#include "engine/controller/SlapController.h"
#include "platform/defaults/IniUserDefaults.h"
#include "support/DiagnosticsCapture.h"
#include "support/FakeHidrawTree.h"
#include "support/ProgramHome.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"
#include "ui/window/BonklyMainLayout.h"
#include "ui/window/ContentView.h"
#include "ui/window/OnboardingView.h"
#include "ui/window/WindowLights.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

namespace {

constexpr int generousWaitMs = 30000;

std::vector<std::uint8_t> report(double zInG)
{
    std::vector<std::uint8_t> bytes(18, 0);
    const std::int32_t z = static_cast<std::int32_t>(zInG * 65536);
    std::memcpy(bytes.data() + 14, &z, 4);
    return bytes;
}

// The delegate over the real engine in a temporary HOME whose sysfs and /dev hold the motion sensor as a
// FIFO (or nothing); start-up shows the dashboard window.
struct Onboarding
{
    explicit Onboarding(bool withSensor = true,
                        const std::function<void(IniUserDefaults&)>& stored = {},
                        FakeHidrawTree::Node node = FakeHidrawTree::Node::fifo)
    {
        if (withSensor)
            tree.addDevice(sensor, FakeHidrawTree::appleVendorID, 0x8104, FakeHidrawTree::motionSensorDescriptor, node);
        program.store([&](IniUserDefaults& defaults) {
            // Slaps written back to back: no cooldown swallows one.
            defaults.setDouble(QStringLiteral("cooldown"), 0);
            if (stored)
                stored(defaults);
        });
        MachineEngineFactory::Roots roots = program.roots();
        roots.sysfs = tree.sysfsRoot();
        roots.dev = tree.devRoot();
        delegate = program.launch(std::make_unique<RecordingAlertPresenter>(), 0, &roots);
    }
    ~Onboarding() { delegate->applicationWillTerminate(); }

    DashboardWindow& window() const { return *delegate->dashboardWindow(); }
    ContentView& content() const { return *window().contentView(); }
    // The screen the window shows, null once the main layout took its place.
    OnboardingView* view() const { return qobject_cast<OnboardingView*>(content().currentView()); }
    SettingsStore& settings() const { return delegate->settings(); }
    QString progressText() const { return view()->findChild<QLabel*>(QStringLiteral("progress"))->text(); }
    QPushButton* continueButton() const { return view()->findChild<QPushButton*>(QStringLiteral("continue")); }
    QLabel* sensorNotice() const { return view()->findChild<QLabel*>(QStringLiteral("sensorNotice")); }

    void feed(double zInG)
    {
        tree.writeReport(sensor, report(zInG));
        ASSERT_TRUE(tree.waitUntilRead(sensor, std::chrono::milliseconds(generousWaitMs)));
    }
    // Rest long enough to learn gravity and leave the refractory time, one sharp bump, rest again; then the
    // count the controller posts to the main loop.
    void slap()
    {
        const qint64 before = settings().totalSlapCount();
        for (int i = 0; i < 300; ++i)
            feed(1.0);
        feed(3.0);
        for (int i = 0; i < 150; ++i)
            feed(1.0);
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
    IniUserDefaults storedFile() const { return IniUserDefaults(home.configHome()); }

    static inline const std::string sensor = "hidraw1";
    ProgramHome program;
    const TempHome& home = program.home();
    DiagnosticsCapture diagnostics;
    FakeHidrawTree tree;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

TEST(OnboardingView, ThreeSlapsCompleteOnboardingWithPainAndTheMainLayoutTakesOver)
{
    Onboarding app(true, [](IniUserDefaults& defaults) { defaults.setBool(QStringLiteral("isEnabled"), false); });
    QSignalSpy completed(&app.delegate->notifications(), &Notifications::onboardingCompleted);
    ASSERT_NE(app.view(), nullptr);
    EXPECT_TRUE(app.settings().isEnabled());
    EXPECT_EQ(app.settings().voicePack().rawValue(), QStringLiteral("pain"));
    EXPECT_FALSE(app.continueButton()->isVisibleTo(app.view()));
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
    ASSERT_NE(app.content().mainLayout(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app.content().isTransitioning(); }, generousWaitMs));
    EXPECT_EQ(app.content().findChildren<OnboardingView*>().size(), 0);

    // Later slaps and a later pack choice are not undone by a second completion.
    app.delegate->perform(MenuSelector::selectVoicePack, QStringLiteral("goat"));
    app.slaps(3);
    QTest::qWait(OnboardingView::completionPauseMs * 2);
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(app.settings().voicePack().rawValue(), QStringLiteral("goat"));
}

TEST(OnboardingView, CountsFromTheStartingCountThroughAResetAndKeepsPainOverAMenuChoice)
{
    Onboarding app(true, [](IniUserDefaults& defaults) { defaults.setInteger(QStringLiteral("totalSlapCount"), 2); });
    EXPECT_EQ(app.view()->startingSlapCount(), 2);
    app.slap();
    EXPECT_EQ(app.progressText(), QStringLiteral("1/3"));

    app.delegate->perform(MenuSelector::resetCount, {});
    EXPECT_EQ(app.progressText(), QStringLiteral("0/3"));
    app.delegate->perform(MenuSelector::selectVoicePack, QStringLiteral("goat"));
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

TEST(OnboardingView, ComingOnScreenSwitchesTheProgramOnOnlyWhenOff)
{
    Onboarding app;
    for (const bool wasOn : {false, true}) {
        SCOPED_TRACE(wasOn ? "was on" : "was off");
        app.settings().setIsEnabled(wasOn);
        int writes = 0;
        QObject probe;
        QObject::connect(&app.settings(), &SettingsStore::isEnabledChanged, &probe, [&] { ++writes; });
        app.view()->handleAppear();
        EXPECT_TRUE(app.settings().isEnabled());
        EXPECT_EQ(writes, wasOn ? 0 : 1);
    }
}

TEST(OnboardingView, TheRedLightLeavesItIncompleteAndTheNextShowDashboardShowsItAgain)
{
    Onboarding app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window()));
    app.slap();
    OnboardingView* first = app.view();
    EXPECT_EQ(app.progressText(), QStringLiteral("1/3"));
    QApplication::setActiveWindow(&app.window());
    auto* lights = first->findChild<WindowLights*>();
    ASSERT_NE(lights, nullptr);
    QEnterEvent enter(
        QPointF(26, 6), lights->mapTo(&app.window(), QPointF(26, 6)), lights->mapToGlobal(QPointF(26, 6)));
    QCoreApplication::sendEvent(lights, &enter);
    EXPECT_TRUE(lights->isHovering());
    QTest::mouseClick(lights->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(app.window().isVisible());

    // A slap while the window is away, then the screen comes back and counts from there.
    app.slap();
    app.delegate->showDashboard();
    EXPECT_TRUE(app.window().isVisible());
    EXPECT_FALSE(app.settings().onboardingComplete());
    ASSERT_EQ(app.view(), first);
    EXPECT_EQ(first->startingSlapCount(), 2);
    EXPECT_EQ(app.progressText(), QStringLiteral("0/3"));
}

TEST(OnboardingView, WithoutASensorSaysSoAndOffersAWayOn)
{
    Onboarding app(false);
    EXPECT_TRUE(app.delegate->slapController().accelerometerStartFailed());
    QPushButton* way = app.continueButton();
    ASSERT_TRUE(way->isVisibleTo(app.view()));
    EXPECT_EQ(way->text(), QStringLiteral("Continue without sensor"));
    QTest::mouseClick(way, Qt::LeftButton);
    EXPECT_TRUE(app.settings().onboardingComplete());
    EXPECT_EQ(app.storedFile().textForKey(QStringLiteral("voicePack")), QStringLiteral("pain"));
    EXPECT_NE(app.content().mainLayout(), nullptr);
}

namespace {

const QString guide = QStringLiteral(BONKLY_SOURCE_README);
const QString unreadableText =
    "The motion sensor is there, but Bonkly may not read it. Add the udev rule described in " + guide +
    ", then restart Bonkly.";

// Where a child widget sits in the onboarding card.
QRect placeIn(const QWidget* widget, const QWidget* card)
{
    return QRect(widget->mapTo(card, QPoint(0, 0)), widget->size());
}

} // namespace

TEST(OnboardingView, TellsApartNoSensorFromASensorItMayNotReadInTheLogOnboardingAndGeneralTab)
{
    struct Case
    {
        const char* name;
        bool withSensor;
        FakeHidrawTree::Node node;
        bool logsRule;
        QString notice; // empty: hidden
        QString requirement;
    };
    const std::vector<Case> cases = {
        {"no sensor device",
         false,
         FakeHidrawTree::Node::fifo,
         false,
         "No motion sensor found on this computer.",
         "No motion sensor found on this computer. Bonkly requires an Apple Silicon MacBook running Linux with a "
         "built-in motion sensor."},
        // A socket stands for the node the user may not open: it refuses open() even to root, who opens a
        // mode-000 node.
        {"a sensor whose node refuses to open",
         true,
         FakeHidrawTree::Node::socket,
         true,
         unreadableText,
         unreadableText},
        {"a readable sensor",
         true,
         FakeHidrawTree::Node::fifo,
         false,
         QString(),
         "Requires an Apple Silicon MacBook running Linux with a built-in motion sensor. Add the udev rule from the "
         "README if Bonkly cannot open the sensor."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Onboarding app(c.withSensor, {}, c.node);
        const std::string ruleLine = "Cannot open the motion sensor " + (app.tree.devRoot() / "hidraw1").string() +
                                     ": No such device or address. To let the logged-in user read it, add this line "
                                     "to /etc/udev/rules.d/70-bonkly.rules: SUBSYSTEM==\"hidraw\", "
                                     "KERNELS==\"*:05AC:8104.*\", TAG+=\"uaccess\"";
        bool logged = false;
        for (const std::string& line : app.diagnostics.lines()) {
            EXPECT_FALSE(line.starts_with("Cannot open the motion sensor") && line != ruleLine) << line;
            logged |= line == ruleLine;
        }
        EXPECT_EQ(logged, c.logsRule);

        EXPECT_EQ(app.sensorNotice()->isVisibleTo(app.view()), !c.notice.isEmpty());
        EXPECT_EQ(app.continueButton()->isVisibleTo(app.view()), !c.notice.isEmpty());
        if (!c.notice.isEmpty()) {
            EXPECT_EQ(app.sensorNotice()->text(), c.notice);
        }

        app.view()->finishOnboarding();
        ASSERT_NE(app.content().mainLayout(), nullptr);
        auto* requirement = app.content().mainLayout()->findChild<QLabel*>(QStringLiteral("requirement"));
        ASSERT_NE(requirement, nullptr);
        EXPECT_EQ(requirement->accessibleName(), c.requirement);
        // Word joiners keep the guide's path on one line.
        EXPECT_TRUE(requirement->text().remove(QChar(0x2060)).contains(c.requirement.toHtmlEscaped()));
    }
}

TEST(OnboardingView, TheHiddenSensorNoticeTakesNoSpace)
{
    for (const bool withSensor : {true, false}) {
        SCOPED_TRACE(withSensor ? "working sensor, notice hidden" : "no sensor, notice shown");
        Onboarding app(withSensor);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window()));
        const OnboardingView* card = app.view();
        const QRect logo = placeIn(card->findChild<QLabel*>(QStringLiteral("logo")), card);
        QLabel* subtitleLabel = nullptr;
        for (QLabel* label : card->findChildren<QLabel*>()) {
            if (label->text() == QLatin1String("Taps also work."))
                subtitleLabel = label;
        }
        ASSERT_NE(subtitleLabel, nullptr);
        const QRect subtitle = placeIn(subtitleLabel, card);
        const QRect progress = placeIn(card->findChild<QLabel*>(QStringLiteral("progress")), card);
        const int bottomPadding = card->height() - 28;

        // The two flexible spaces share what is left: above the logo, and between the texts and "0/3".
        EXPECT_NEAR(logo.top() - 28, progress.top() - (subtitle.bottom() + 1), 1);
        if (withSensor) {
            EXPECT_EQ(progress.bottom() + 1, bottomPadding);
            continue;
        }
        const QRect notice = placeIn(app.sensorNotice(), card);
        const QRect button = placeIn(app.continueButton(), card);
        EXPECT_EQ(notice.top(), progress.bottom() + 1 + 6);
        EXPECT_EQ(button.top(), notice.bottom() + 1 + 10);
        EXPECT_EQ(button.bottom() + 1, bottomPadding);
    }
}

TEST(ContentView, OnboardingGivesWayToTheMainLayoutOnGeneralWhenItCompletes)
{
    Onboarding app(false);
    ContentView& content = app.content();
    EXPECT_NE(app.view(), nullptr);
    app.settings().setOnboardingComplete(true);
    BonklyMainLayout* layout = content.mainLayout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->activeTab(), AppTab::general);
    EXPECT_TRUE(content.isTransitioning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !content.isTransitioning(); }, 60000));
    EXPECT_EQ(content.findChildren<OnboardingView*>().size(), 0);
    EXPECT_EQ(layout->graphicsEffect(), nullptr);
}
