/*
 * Operates the effects page through its own toggles, sliders and dropdown, and compares what it
 * shows with the settings store and with the defaults read through a fresh IniUserDefaults.
 * effects() chooses whether a lid sensor is present and which defaults are stored beforehand,
 * PageFixture builds the page from that, and reveal, settledShown and settledHidden find a
 * collapsible section and judge its transition. Animated and sampled changes are awaited with
 * qWaitFor, whereas values pushed through handleLidAngle have to be on the labels when the call
 * returns.
 */
#include "ui/pages/EffectsPage.h"

#include "FakeLidSensor.h"
#include "PageFixture.h"
#include "ToggleTitled.h"
#include "ui/controls/CustomDropdown.h"
#include "ui/controls/CustomSlider.h"
#include "ui/controls/CustomToggle.h"
#include "ui/controls/DigitsLabel.h"
#include "ui/controls/DropdownPill.h"
#include "ui/controls/RevealContainer.h"
#include "ui/controls/SliderTrack.h"
#include "ui/controls/ToggleSwitch.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Object names of the sections that hold the intensity sliders, which is how reveal finds them.
constexpr const char* intensityProperties[] = {
    "screenFlashIntensity", "shakeIntensity", "brightnessFlashIntensity", "hapticIntensity"};

RevealContainer* reveal(QWidget& page, const char* name)
{
    return page.findChild<RevealContainer*>(QString::fromLatin1(name));
}

// Shown, and not in the middle of a transition.
bool settledShown(const RevealContainer* container)
{
    return container->isVisible() && container->progress() == 1;
}

// Not the negation of settledShown: a section halfway through its transition satisfies neither.
bool settledHidden(const RevealContainer* container)
{
    return !container->isVisible() && container->progress() == 0;
}

PageFixture::Options effects(PageFixture::LidSensor sensor, std::function<void(IniUserDefaults&)> stored = {})
{
    PageFixture::Options options;
    options.lidSensor = sensor;
    options.stored = std::move(stored);
    return options;
}

} // namespace

TEST(EffectsPage, OnlyTheSwitchedOnEffectShowsItsSliderAndSwitchingFollowsWithTheTransition)
{
    // The stored defaults: haptics on, the other three effects off.
    PageFixture app(effects(PageFixture::LidSensor::missing));
    auto& page = app.page<EffectsPage>();
    for (const char* property : intensityProperties) {
        SCOPED_TRACE(property);
        // The std::string makes this a comparison of text; two char pointers would be compared by
        // address.
        EXPECT_EQ(settledShown(reveal(page, property)), property == std::string("hapticIntensity"));
    }
    const QList<CustomSlider*> sliders = reveal(page, "hapticIntensity")->findChildren<CustomSlider*>();
    ASSERT_EQ(sliders.size(), 1);
    EXPECT_EQ(sliders.front()->track()->accessibleName(), QStringLiteral("Haptic intensity"));
    EXPECT_EQ(sliders.front()->percentText(), QStringLiteral("70%"));

    // Stored while the slider is still hidden, so the 25% seen later proves that the slider shows
    // the store's value and not one of its own.
    app.settings->setScreenFlashIntensity(0.25);
    CustomToggle* flash = toggleTitled(page, QStringLiteral("Screen flash"));
    ASSERT_NE(flash, nullptr);
    QElapsedTimer sinceClick;
    // Started before the click, so that the measured time covers the whole transition; the check
    // below accepts up to 20 ms less than durationMs.
    sinceClick.start();
    QTest::mouseClick(flash->toggleSwitch(), Qt::LeftButton);
    EXPECT_TRUE(app.settings->screenFlashEnabled());
    RevealContainer* flashSlider = reveal(page, "screenFlashIntensity");
    EXPECT_TRUE(flashSlider->isVisible());
    EXPECT_LT(flashSlider->progress(), 1); // on its way in
    ASSERT_TRUE(QTest::qWaitFor([&] { return settledShown(flashSlider); }, 30000));
    EXPECT_GE(sinceClick.elapsed(), RevealContainer::durationMs - 20);
    EXPECT_EQ(flashSlider->findChild<CustomSlider*>()->percentText(), QStringLiteral("25%"));

    // From elsewhere (the tray menu): the page follows; switching off keeps the intensity.
    app.settings->setScreenFlashEnabled(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settledHidden(flashSlider); }, 30000));
    EXPECT_EQ(app.settings->screenFlashIntensity(), 0.25);
    QTest::mouseClick(flash->toggleSwitch(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settledShown(flashSlider); }, 30000));
    EXPECT_EQ(flashSlider->findChild<CustomSlider*>()->percentText(), QStringLiteral("25%"));
}

TEST(EffectsPage, DraggingASliderWritesEveryStepIntoTheStore)
{
    PageFixture app(effects(PageFixture::LidSensor::missing));
    auto& page = app.page<EffectsPage>();
    SliderTrack* track = reveal(page, "hapticIntensity")->findChild<SliderTrack*>();
    ASSERT_NE(track, nullptr);
    std::vector<double> written;
    QObject::connect(app.settings.get(), &SettingsStore::hapticIntensityChanged, track, [&] {
        written.push_back(app.settings->hapticIntensity());
    });
    const QPoint knob = track->knobRect().center().toPoint();
    QTest::mousePress(track, Qt::LeftButton, {}, knob);
    QTest::mouseMove(track, QPoint(track->width() / 2, knob.y()));
    QTest::mouseMove(track, QPoint(track->width() + 40, knob.y()));
    QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(track->width() + 40, knob.y()));
    // One change each for the press and the two moves; the release at the last position adds none.
    // The press counts because it takes the value under the pointer: on a track 300 wide with a 14
    // wide knob at 0.7, the knob's centre is 207.2, pressed at 207, which gives 0.69.
    ASSERT_EQ(written.size(), 3u);
    // The pointer stands on a whole pixel, so an odd width misses 0.5: a track 301 wide gives
    // 150/301, about 0.498. The next check can be exact because positions past the end are held at
    // the bound.
    EXPECT_NEAR(written[1], 0.5, 0.01);
    EXPECT_EQ(written[2], 1.0);
    EXPECT_EQ(IniUserDefaults(app.home.configHome()).doubleForKey(QStringLiteral("hapticIntensity")), 1.0);
}

TEST(EffectsPage, WithoutASensorTheLidToggleShowsTheStoredValueButCannotBeOperated)
{
    PageFixture app(effects(PageFixture::LidSensor::missing, [](IniUserDefaults& defaults) {
        // Stored as on although no sensor exists, so the checks below can tell the stored value
        // from the sensor's state, and a click that got through would be seen as a change to off.
        defaults.setBool(QStringLiteral("lidAngleSensorEnabled"), true);
    }));
    auto& page = app.page<EffectsPage>();
    CustomToggle* lid = toggleTitled(page, QStringLiteral("Lid angle sensor"));
    ASSERT_NE(lid, nullptr);
    EXPECT_TRUE(lid->isOn());
    EXPECT_FALSE(lid->isEnabled());
    EXPECT_EQ(lid->subtitle(), QStringLiteral("Uses supported MacBook lid movement as another Bonkly trigger."));
    QTest::mouseClick(lid->toggleSwitch(), Qt::LeftButton);
    EXPECT_TRUE(app.settings->lidAngleSensorEnabled());

    RevealContainer* contents = reveal(page, "lidContents");
    // Without a sensor the section stays open whatever the setting, because it carries the status
    // text; the live rows in it are hidden.
    EXPECT_TRUE(settledShown(contents));
    const auto* status = page.findChild<QLabel*>(QStringLiteral("lidStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->accessibleName(), app.controller->lidAngleStatus());
    EXPECT_EQ(status->accessibleName(),
              QStringLiteral("MacBook Air (M2, 2022) should have a lid angle sensor, but Bonkly could not detect it."));
    EXPECT_FALSE(page.findChild<QWidget*>(QStringLiteral("lidLive"))->isVisible());
    for (CustomDropdown* dropdown : page.findChildren<CustomDropdown*>())
        EXPECT_FALSE(dropdown->isVisible());

    // The setting makes no difference to what stands below the toggle.
    app.settings->setLidAngleSensorEnabled(false);
    EXPECT_TRUE(settledShown(contents));
    EXPECT_TRUE(status->isVisible());
}

TEST(EffectsPage, WithASensorTheSubtitleIsTheStatusAndSwitchingOnRevealsTheLiveRows)
{
    PageFixture app(effects(PageFixture::LidSensor::present));
    auto& page = app.page<EffectsPage>();
    CustomToggle* lid = toggleTitled(page, QStringLiteral("Lid angle sensor"));
    ASSERT_NE(lid, nullptr);
    EXPECT_TRUE(lid->isEnabled());
    EXPECT_FALSE(lid->isOn());
    EXPECT_EQ(lid->subtitle(), QStringLiteral("Lid angle sensor detected and ready."));
    RevealContainer* contents = reveal(page, "lidContents");
    // With a sensor the status stands in the subtitle, and the section waits for the toggle.
    EXPECT_TRUE(settledHidden(contents));

    QTest::mouseClick(lid->toggleSwitch(), Qt::LeftButton);
    EXPECT_TRUE(app.settings->lidAngleSensorEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return settledShown(contents); }, 30000));
    EXPECT_TRUE(page.findChild<QWidget*>(QStringLiteral("lidLive"))->isVisible());
    EXPECT_FALSE(page.findChild<QLabel*>(QStringLiteral("lidStatus"))->isVisible());
    // Before the first sample: the controller's initial values.
    EXPECT_EQ(page.findChild<DigitsLabel*>(QStringLiteral("Angle"))->text(), QStringLiteral("0°"));
    EXPECT_EQ(page.findChild<DigitsLabel*>(QStringLiteral("Velocity"))->text(), QStringLiteral("0 deg/s"));
}

TEST(EffectsPage, LiveRowsFollowTheReaderAndRepaintAloneWhileTheRestStaysStill)
{
    PageFixture app(effects(PageFixture::LidSensor::present, [](IniUserDefaults& defaults) {
        defaults.setBool(QStringLiteral("lidAngleSensorEnabled"), true);
    }));
    auto& page = app.page<EffectsPage>();
    auto* angle = page.findChild<DigitsLabel*>(QStringLiteral("Angle"));
    CustomToggle* lid = toggleTitled(page, QStringLiteral("Lid angle sensor"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isVisible() && angle->isVisible(); }, 30000));

    // Counts the paint events of the widget it is installed on. Returning false lets the event go
    // on to the widget, so watching does not disturb the drawing.
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    };
    PaintCounter angleCounter;
    PaintCounter pillCounter;
    angle->installEventFilter(&angleCounter);
    DropdownPill* pill = page.findChild<DropdownPill*>();
    ASSERT_NE(pill, nullptr);
    pill->installEventFilter(&pillCounter);
    // The first frame paints everything; what follows it is what the samples cause.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pillCounter.paints > 0; }, 30000));
    // Lets late frames of the first display pass before the pill's count restarts; from here on it
    // has to stay at zero.
    QTest::qWait(50);
    pillCounter.paints = 0;

    app.lidSensor().state().angle = 97;
    app.controller->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return angle->text() == QStringLiteral("97°"); }, 30000));
    EXPECT_EQ(lid->subtitle(), QStringLiteral("Lid mostly open"));
    app.lidSensor().state().angle = 121;
    // The text changes at once but its paint comes with a later event, so the wait asks for both.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return angle->text() == QStringLiteral("121°") && angleCounter.paints >= 2; }, 30000));
    EXPECT_EQ(lid->subtitle(), QStringLiteral("Lid fully open"));
    EXPECT_EQ(pillCounter.paints, 0);
    // Ends sampling before the counters and the fixture go away.
    app.controller->lidAngleReader().stop();
}

TEST(EffectsPage, LiveRowsRoundHalvesAwayFromZeroAndShowADashForWhatNoWholeNumberHolds)
{
    PageFixture app(effects(PageFixture::LidSensor::present, [](IniUserDefaults& defaults) {
        defaults.setBool(QStringLiteral("lidAngleSensorEnabled"), true);
        defaults.setBool(QStringLiteral("isEnabled"), false); // publish without reacting
    }));
    auto& page = app.page<EffectsPage>();
    auto* angle = page.findChild<DigitsLabel*>(QStringLiteral("Angle"));
    auto* velocity = page.findChild<DigitsLabel*>(QStringLiteral("Velocity"));
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // One number serves as angle and velocity. Halves round away from zero, so 12.5 gives 13 and
    // -2.5 gives -3, while -0.4 gives 0 with no minus sign. The limit is the signed 64-bit range:
    // -9223372036854775808 is its lowest value and is printed, but 9223372036854775808 is one
    // above its highest and becomes a dash, like 1e300, the infinities and NaN. 1e15 + 0.5 is
    // exact in a double and goes up to 1000000000000001.
    struct Case
    {
        double value;
        const char* angle;
        const char* velocity;
    };
    // clang-format off
    const Case cases[] = {
        {44.5,      "45°",    "45 deg/s"},
        {44.4,      "44°",    "44 deg/s"},
        {0.49,      "0°",     "0 deg/s"},
        {12.5,      "13°",    "13 deg/s"},
        {-0.4,      "0°",     "0 deg/s"},
        {-2.5,      "-3°",    "-3 deg/s"},
        {1e15 + 0.5, "1000000000000001°", "1000000000000001 deg/s"},
        {-9223372036854775808.0, "-9223372036854775808°", "-9223372036854775808 deg/s"},
        {9223372036854775808.0, "–°",     "– deg/s"},
        {1e300,     "–°",     "– deg/s"},
        {infinity,  "–°",     "– deg/s"},
        {-infinity, "–°",     "– deg/s"},
        {std::numeric_limits<double>::quiet_NaN(), "–°", "– deg/s"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Goes straight to the controller, past the sensor and its reader, which allows values
        // such as NaN.
        app.controller->handleLidAngle(c.value, c.value, QStringLiteral("Lid mostly open"));
        EXPECT_EQ(angle->text(), QString::fromUtf8(c.angle));
        EXPECT_EQ(velocity->text(), QString::fromUtf8(c.velocity));
        // Checking the formatter on its own tells a wrong conversion from a label that did not
        // update.
        EXPECT_EQ(EffectsPage::angleText(c.value), QString::fromUtf8(c.angle));
    }
}

TEST(EffectsPage, TheLidSensitivityDropdownShowsTheStoredChoiceAndStoresThePickedOne)
{
    PageFixture app(effects(PageFixture::LidSensor::present, [](IniUserDefaults& defaults) {
        defaults.setBool(QStringLiteral("lidAngleSensorEnabled"), true);
        // 2 is the third choice counted from 0, shown as Dramatic; picking the first one has to
        // store 0.
        defaults.setInteger(QStringLiteral("lidAngleSensitivity"), 2);
    }));
    auto& page = app.page<EffectsPage>();
    auto* dropdown = page.findChild<CustomDropdown*>();
    ASSERT_NE(dropdown, nullptr);
    EXPECT_EQ(dropdown->selectedTitle(), QStringLiteral("Dramatic"));
    QTest::mouseClick(dropdown->pill(), Qt::LeftButton);
    QMenu* menu = dropdown->pill()->openMenu();
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (const QAction* action : menu->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, (QStringList{"Gentle", "Medium", "Dramatic"}));
    // Triggers the first entry directly, without pointer or keys, so the dropdown has to write the
    // choice on the action's signal alone.
    menu->actions().front()->trigger();
    EXPECT_EQ(app.settings->lidAngleSensitivity(), LidAngleSensitivity::gentle);
    EXPECT_EQ(IniUserDefaults(app.home.configHome()).integerForKey(QStringLiteral("lidAngleSensitivity")), 0);
    EXPECT_EQ(dropdown->selectedTitle(), QStringLiteral("Gentle"));
}
