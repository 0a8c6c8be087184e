/*
 * Checks the rows and the title that StatusMenuContent derives from a settings store. The row
 * tests change a fresh store, build the rows, put them through a real StatusMenu and compare the
 * text lines of that menu with literal lists, so wording, order, check marks and enabled state are
 * checked together. The title and the volume label are compared directly as strings. Hook states
 * are not read from the store but passed in as arguments beside the packs.
 */
#include "app/StatusMenuContent.h"

#include "MenuSnapshot.h"
#include "analytics/AnalyticsLite.h"
#include "app/StatusMenu.h"
#include "engine/settings/Notifications.h"
#include "engine/settings/SettingsStore.h"
#include "platform/defaults/IniUserDefaults.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QMenu>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A settings store over a fresh INI file in a temporary HOME.
struct Settings
{
    // Declaration order matters: home must exist before defaults asks it for a path, and store is
    // built last from the two members above it. Destruction runs in reverse, so the temporary
    // folder outlives the store that works in it.
    TempHome home;
    IniUserDefaults defaults{home.configHome()};
    Notifications notifications;
    SettingsStore store{defaults, notifications, AnalyticsLite::shared()};
};

// A raw value is not the title on the menu: in the expected lists "sexy" shows as "Moun" and
// "road_trip" as "Road Trip".
const QList<VoicePack> packs = {VoicePack(QStringLiteral("sexy")), VoicePack(QStringLiteral("road_trip"))};

// Renders the settings as text, one line for each row, by way of a menu that lives only for this
// call. The install and remove rows take separate states; both default to notInstalled, which
// gives an enabled install row and a disabled remove row.
QStringList snapshot(const SettingsStore& settings,
                     CodexHookInstallState install = CodexHookInstallState::notInstalled,
                     CodexHookInstallState remove = CodexHookInstallState::notInstalled)
{
    StatusMenu menu;
    menu.setRows(StatusMenuContent::rows(settings, packs, install, remove));
    return menuSnapshot(*menu.menu());
}

} // namespace

TEST(StatusMenuContent, DefaultSettingsGiveEveryRowInOrder)
{
    Settings settings;
    // In this notation "[x]" and "[ ]" are checked and unchecked rows, "---" is a separator, and a
    // trailing ">" opens a submenu whose rows follow with two spaces of indent. A slider shows its
    // label, then "=" and its value to three places. The haptic slider is the only intensity row
    // here because its switch is the only one of the four effects that starts on.
    const QStringList expected = {
        "Open Bonkly  Ctrl+O",
        "Check for Updates...",
        "---",
        "[x] Enabled",
        "[ ] Launch at Login",
        "---",
        "Voice Pack >",
        "  [x] Moun",
        "  [ ] Road Trip",
        "Sensitivity >",
        "  [x] Requires Significant Force",
        "  [ ] Low",
        "  [ ] Medium",
        "  [ ] High",
        "  [ ] Extremely Sensitive",
        "Cooldown >",
        "  [ ] None",
        "  [ ] Fast (0.35s)",
        "  [x] Medium (0.75s)",
        "  [ ] Slow (1.0s)",
        "  [ ] Very Slow (2.0s)",
        "[x] Dynamic Volume",
        "---",
        "(disabled) Effects",
        "[ ] Screen Flash",
        "[ ] Screen Shake",
        "[ ] Brightness Flash",
        "[x] Trackpad Haptic Feedback",
        "<slider>   Intensity: = 0.700",
        "[ ] USB Moaner",
        "[ ] Lid Angle Sensor",
        "---",
        "(disabled) Codex Reactions",
        "[ ] Enable Reaction Server",
        "Install Codex Hook",
        "(disabled) Remove Codex Hook",
        "Test Codex Reaction",
        "---",
        "<slider> Volume: 80% = 0.800",
        "---",
        "Reset Slap Count",
        "---",
        "Quit Bonkly  Ctrl+Q",
    };
    EXPECT_EQ(snapshot(settings.store), expected);
    // A fresh store counts from 0, and the title shows that zero instead of leaving the number
    // out.
    EXPECT_EQ(StatusMenuContent::title(settings.store), QStringLiteral("\U0001F44B 0"));
}

TEST(StatusMenuContent, RowsFollowTheSettings)
{
    struct Case
    {
        const char* name;
        // Runs on a store with default settings, before the rows are built from it.
        std::function<void(SettingsStore&)> change;
        QStringList present; // rows that must appear one right after the other
        // Whole lines, indent and check mark included, that may appear nowhere in the menu.
        QStringList absent;
    };
    const Case cases[] = {
        {"master switch off", [](SettingsStore& s) { s.setIsEnabled(false); }, {"[ ] Disabled"}, {"[x] Enabled"}},
        {"shake on adds its slider right below",
         [](SettingsStore& s) {
             s.setScreenShakeEnabled(true);
             // A value other than 0.700 tells this slider's line from the haptic one, which stays
             // on in this case.
             s.setShakeIntensity(0.25);
         },
         {"[x] Screen Shake", "<slider>   Intensity: = 0.250", "[ ] Brightness Flash"},
         {}},
        {"haptics off drops its slider",
         [](SettingsStore& s) { s.setHapticFeedbackEnabled(false); },
         {"[ ] Trackpad Haptic Feedback", "[ ] USB Moaner"},
         {"<slider>   Intensity: = 0.700"}},
        {"lid sensor on adds its submenu",
         [](SettingsStore& s) {
             // The submenu exists only while the sensor is on. The "---" that ends the expected
             // run shows that nothing else follows the three choices in this section.
             s.setLidAngleSensorEnabled(true);
             s.setLidAngleSensitivity(LidAngleSensitivity::dramatic);
         },
         {"[x] Lid Angle Sensor", "Lid Sensitivity >", "  [ ] Gentle", "  [ ] Medium", "  [x] Dramatic", "---"},
         {}},
        {"a cooldown outside the choices checks none",
         [](SettingsStore& s) { s.setCooldownInterval(0.5); },
         {"Cooldown >",
          "  [ ] None",
          "  [ ] Fast (0.35s)",
          "  [ ] Medium (0.75s)",
          "  [ ] Slow (1.0s)",
          "  [ ] Very Slow (2.0s)"},
         {}},
        {"a stored pack that is not on offer checks none",
         [](SettingsStore& s) { s.setVoicePack(VoicePack(QStringLiteral("gone"))); },
         {"Voice Pack >", "  [ ] Moun", "  [ ] Road Trip"},
         {}},
        {"sensitivity",
         [](SettingsStore& s) { s.setSensitivity(SensitivityLevel::veryHigh); },
         {"  [ ] High", "  [x] Extremely Sensitive"},
         {}},
        {"every other switch",
         [](SettingsStore& s) {
             // The absent lines are the default forms of these rows, so a change that did not
             // reach the menu leaves its old line there and fails the case.
             s.setLaunchAtLogin(true);
             s.setDynamicVolume(false);
             s.setUsbMoanerEnabled(true);
             s.setCodexReactionsEnabled(true);
         },
         {"[x] Enable Reaction Server"},
         {"[ ] Launch at Login", "[x] Dynamic Volume", "[ ] USB Moaner"}},
        {"volume", [](SettingsStore& s) { s.setVolume(1.0f); }, {"<slider> Volume: 100% = 1.000"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case keeps the changes of one case from leaking into the next.
        Settings settings;
        c.change(settings.store);
        const QStringList rows = snapshot(settings.store);
        // The run is anchored at the first line equal to present.first(), and the lines after it
        // must match one by one. With haptics off, "[ ] USB Moaner" directly below the haptic row
        // proves that the slider between them is gone.
        const qsizetype first = rows.indexOf(c.present.first());
        // A missing anchor ends the whole test, not just this case, as there is no position to
        // compare from.
        ASSERT_GE(first, 0) << rows.join('\n').toStdString();
        EXPECT_EQ(rows.mid(first, c.present.size()), c.present) << rows.join('\n').toStdString();
        for (const QString& line : c.absent)
            EXPECT_FALSE(rows.contains(line)) << line.toStdString();
    }
}

TEST(StatusMenuContent, HookRowsFollowTheInstallState)
{
    struct Case
    {
        CodexHookInstallState state;
        QStringList rows;
    };
    const Case cases[] = {
        {CodexHookInstallState::notInstalled, {"Install Codex Hook", "(disabled) Remove Codex Hook"}},
        {CodexHookInstallState::installed, {"Codex Hook Installed", "Remove Codex Hook"}},
        {CodexHookInstallState::customHooksPresent, {"Custom Hooks Detected", "(disabled) Remove Codex Hook"}},
    };
    // One store serves all cases, since only the arguments to snapshot() differ.
    Settings settings;
    for (const Case& c : cases) {
        const QStringList rows = snapshot(settings.store, c.state, c.state);
        // The hook rows are the two directly above "Test Codex Reaction". In the default list that
        // row has index 36, so the slice takes rows 34 and 35.
        EXPECT_EQ(rows.mid(rows.indexOf("Test Codex Reaction") - 2, 2), c.rows);
    }
}

TEST(StatusMenuContent, TitleShowsTheCountOnlyWhenAsked)
{
    Settings settings;
    // Seven digits show that the count is written without grouping marks.
    settings.store.setTotalSlapCount(1234567);
    EXPECT_EQ(StatusMenuContent::title(settings.store), QStringLiteral("\U0001F44B 1234567"));
    settings.store.setShowCountInMenuBar(false);
    // With the count hidden, the space before it goes as well.
    EXPECT_EQ(StatusMenuContent::title(settings.store), QStringLiteral("\U0001F44B"));
}

TEST(StatusMenuContent, VolumeLabelTruncatesInSinglePrecision)
{
    struct Case
    {
        float volume;
        const char* label;
    };
    // 0.29f × 100 is 28.999999… in double precision but rounds to exactly 29 in single precision.
    const Case cases[] = {
        {0.8f, "Volume: 80%"},
        {0.7f, "Volume: 70%"},
        {0.07f, "Volume: 7%"},
        {1.0f, "Volume: 100%"},
        {0.0f, "Volume: 0%"},
        {0.29f, "Volume: 29%"},
        {0.57f, "Volume: 57%"},
        {0.005f, "Volume: 0%"},
        {0.999f, "Volume: 99%"},
        {-0.004f, "Volume: 0%"},
        {1.5f, "Volume: 150%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusMenuContent::volumeLabel(c.volume), QString::fromLatin1(c.label)) << c.volume;
}
