/*
 * Builds the status menu as plain data: each call reads the settings and returns a fresh list,
 * with nothing kept between calls. Small builders each fill in one kind of row, the list functions
 * turn a set of options into check-marked choices, and rows() strings them together in display
 * order. Keys need as much care as titles, since a row is matched with its predecessor by key:
 * keys within one list must differ, and a row whose title changes needs a key that does not.
 */
#include "app/StatusMenuContent.h"

#include "engine/settings/CooldownOption.h"
#include "engine/settings/SettingTitles.h"
#include "engine/settings/SettingsStore.h"
#include "ui/controls/PercentText.h"

namespace {

// The emoji lies outside the basic plane, so this string holds two UTF-16 units and its size() is
// 2.
const QString wavingHand = QStringLiteral("\U0001F44B");

// The title doubles as the key, which suits only titles that never change; callers with a varying
// title overwrite the key afterwards. Leaving out `state` gives a row without a check mark, while
// false gives one that is unchecked.
StatusMenuRow item(const QString& title, std::optional<MenuSelector> action, std::optional<bool> state = {})
{
    StatusMenuRow row;
    row.key = title;
    row.title = title;
    row.action = action;
    row.state = state;
    return row;
}

// A header is an ordinary item without an action, disabled so that it cannot be chosen.
StatusMenuRow sectionHeader(const QString& title)
{
    StatusMenuRow row = item(title, std::nullopt);
    row.isEnabled = false;
    return row;
}

// The number exists only to make the key unique: separator(3) gets "separator 3". Each separator
// keeps its number whatever rows come and go above it, so it stays the same row across refreshes.
StatusMenuRow separator(int number)
{
    StatusMenuRow row;
    row.kind = StatusMenuRow::Kind::separator;
    row.key = QStringLiteral("separator %1").arg(number);
    return row;
}

// Key and label are separate because a label may contain the current value or be shared by several
// sliders; a key taken from it would then change during a drag or collide.
StatusMenuRow slider(const QString& key, const QString& label, MenuSelector action, double value)
{
    StatusMenuRow row;
    row.kind = StatusMenuRow::Kind::slider;
    row.key = key;
    row.title = label;
    row.action = action;
    row.sliderValue = value;
    return row;
}

// The key comes from the value rather than the title, so rewording a title does not change the
// row's identity. The values in one submenu must therefore convert to different, non-empty
// strings.
StatusMenuRow choice(const QString& title, MenuSelector action, const QVariant& value, bool isOn)
{
    StatusMenuRow row = item(title, action, isOn);
    row.key = value.toString();
    row.representedObject = value;
    return row;
}

// The parent row has no action of its own; the nested rows carry theirs.
StatusMenuRow submenu(const QString& title, std::vector<StatusMenuRow> rows)
{
    StatusMenuRow row = item(title, std::nullopt);
    row.kind = StatusMenuRow::Kind::submenu;
    row.submenu = std::move(rows);
    return row;
}

// Packs are compared by raw value. If the stored pack is not in the list, no row is checked, and
// an empty list gives an empty submenu.
std::vector<StatusMenuRow> voicePackRows(const SettingsStore& settings, const QList<VoicePack>& packs)
{
    std::vector<StatusMenuRow> rows;
    for (const VoicePack& pack : packs)
        rows.push_back(choice(pack.displayName(),
                              MenuSelector::selectVoicePack,
                              pack.rawValue(),
                              settings.voicePack().rawValue() == pack.rawValue()));
    return rows;
}

std::vector<StatusMenuRow> sensitivityRows(const SettingsStore& settings)
{
    std::vector<StatusMenuRow> rows;
    for (const SensitivityLevel level : allCases<SensitivityLevel>)
        rows.push_back(choice(
            settingTitle(level), MenuSelector::selectSensitivity, rawValue(level), settings.sensitivity() == level));
    return rows;
}

// The setting holds the interval itself rather than an option, so it is compared with each
// option's raw value. An interval equal to none of them leaves every row unchecked.
std::vector<StatusMenuRow> cooldownRows(const SettingsStore& settings)
{
    std::vector<StatusMenuRow> rows;
    for (const CooldownOption option : allCases<CooldownOption>)
        rows.push_back(choice(settingTitle(option),
                              MenuSelector::selectCooldown,
                              rawValue(option),
                              settings.cooldownInterval() == rawValue(option)));
    return rows;
}

std::vector<StatusMenuRow> lidSensitivityRows(const SettingsStore& settings)
{
    std::vector<StatusMenuRow> rows;
    for (const LidAngleSensitivity sensitivity : allCases<LidAngleSensitivity>)
        rows.push_back(choice(settingTitle(sensitivity),
                              MenuSelector::selectLidAngleSensitivity,
                              rawValue(sensitivity),
                              settings.lidAngleSensitivity() == sensitivity));
    return rows;
}

// The switch has no default, so a compiler can warn when a new state is not handled; the empty
// title after it is reached only by a value outside the enumerators.
QString installRowTitle(CodexHookInstallState state)
{
    switch (state) {
    case CodexHookInstallState::installed:
        return QStringLiteral("Codex Hook Installed");
    case CodexHookInstallState::notInstalled:
        return QStringLiteral("Install Codex Hook");
    case CodexHookInstallState::customHooksPresent:
        return QStringLiteral("Custom Hooks Detected");
    }
    return QString();
}

// An effect switch and, while it is on, its strength slider right below it.
void addEffect(std::vector<StatusMenuRow>& rows,
               const QString& title,
               MenuSelector toggle,
               bool isOn,
               MenuSelector intensityChanged,
               double intensity)
{
    rows.push_back(item(title, toggle, isOn));
    // The effects share the label "  Intensity:", so the slider's key is built from the effect's
    // title: "Screen Flash" gives "Screen Flash Intensity". Switching the effect off drops the
    // slider row from the next list.
    if (isOn)
        rows.push_back(
            slider(title + QLatin1String(" Intensity"), QStringLiteral("  Intensity:"), intensityChanged, intensity));
}

} // namespace

QString StatusMenuContent::title(const SettingsStore& settings)
{
    if (!settings.showCountInMenuBar())
        return wavingHand;
    // QString::number() adds no group separators, so a count of 1234 reads "👋 1234".
    return wavingHand + u' ' + QString::number(settings.totalSlapCount());
}

QString StatusMenuContent::volumeLabel(float volume)
{
    return QStringLiteral("Volume: ") + PercentText::of(volume);
}

// The length of the list varies, because effect sliders and the lid submenu come and go with their
// switches. A row's position therefore says nothing about its identity.
std::vector<StatusMenuRow> StatusMenuContent::rows(const SettingsStore& settings,
                                                   const QList<VoicePack>& packs,
                                                   CodexHookInstallState installRowState,
                                                   CodexHookInstallState removeRowState)
{
    std::vector<StatusMenuRow> rows;
    StatusMenuRow open = item(QStringLiteral("Open Bonkly"), MenuSelector::showDashboard);
    open.keyEquivalent = QKeySequence(Qt::CTRL | Qt::Key_O);
    rows.push_back(open);
    rows.push_back(item(QStringLiteral("Check for Updates..."), MenuSelector::checkForUpdates));
    rows.push_back(separator(1));

    StatusMenuRow enabled = item(settings.isEnabled() ? QStringLiteral("Enabled") : QStringLiteral("Disabled"),
                                 MenuSelector::toggleEnabled,
                                 settings.isEnabled());
    // item() has just used the current title as the key. Without this fixed key, switching from
    // "Enabled" to "Disabled" would make it a different row and replace the action that was
    // clicked.
    enabled.key = QStringLiteral("Enabled");
    rows.push_back(enabled);
    rows.push_back(
        item(QStringLiteral("Launch at Login"), MenuSelector::toggleLaunchAtLogin, settings.launchAtLogin()));
    rows.push_back(separator(2));

    rows.push_back(submenu(QStringLiteral("Voice Pack"), voicePackRows(settings, packs)));
    rows.push_back(submenu(QStringLiteral("Sensitivity"), sensitivityRows(settings)));
    rows.push_back(submenu(QStringLiteral("Cooldown"), cooldownRows(settings)));
    rows.push_back(item(QStringLiteral("Dynamic Volume"), MenuSelector::toggleDynamicVolume, settings.dynamicVolume()));
    rows.push_back(separator(3));

    rows.push_back(sectionHeader(QStringLiteral("Effects")));
    addEffect(rows,
              QStringLiteral("Screen Flash"),
              MenuSelector::toggleScreenFlash,
              settings.screenFlashEnabled(),
              MenuSelector::screenFlashIntensityChanged,
              settings.screenFlashIntensity());
    addEffect(rows,
              QStringLiteral("Screen Shake"),
              MenuSelector::toggleScreenShake,
              settings.screenShakeEnabled(),
              MenuSelector::shakeIntensityChanged,
              settings.shakeIntensity());
    addEffect(rows,
              QStringLiteral("Brightness Flash"),
              MenuSelector::toggleBrightnessFlash,
              settings.brightnessFlashEnabled(),
              MenuSelector::brightnessIntensityChanged,
              settings.brightnessFlashIntensity());
    addEffect(rows,
              QStringLiteral("Trackpad Haptic Feedback"),
              MenuSelector::toggleHapticFeedback,
              settings.hapticFeedbackEnabled(),
              MenuSelector::hapticIntensityChanged,
              settings.hapticIntensity());
    rows.push_back(item(QStringLiteral("USB Moaner"), MenuSelector::toggleUSBMonitor, settings.usbMoanerEnabled()));
    rows.push_back(
        item(QStringLiteral("Lid Angle Sensor"), MenuSelector::toggleLidAngleSensor, settings.lidAngleSensorEnabled()));
    // The submenu exists only while the sensor is on.
    if (settings.lidAngleSensorEnabled())
        rows.push_back(submenu(QStringLiteral("Lid Sensitivity"), lidSensitivityRows(settings)));
    rows.push_back(separator(4));

    rows.push_back(sectionHeader(QStringLiteral("Codex Reactions")));
    rows.push_back(item(QStringLiteral("Enable Reaction Server"),
                        MenuSelector::toggleCodexReactions,
                        settings.codexReactionsEnabled()));
    StatusMenuRow install = item(installRowTitle(installRowState), MenuSelector::installCodexHook);
    // The title has three forms, one for each install state, so the key is pinned here as well.
    install.key = QStringLiteral("Install Codex Hook");
    rows.push_back(install);
    StatusMenuRow remove = item(QStringLiteral("Remove Codex Hook"), MenuSelector::removeCodexHook);
    // Custom hooks disable removal just as a missing hook does; only the installed state enables
    // it.
    remove.isEnabled = removeRowState == CodexHookInstallState::installed;
    rows.push_back(remove);
    rows.push_back(item(QStringLiteral("Test Codex Reaction"), MenuSelector::testCodexReaction));
    rows.push_back(separator(5));

    // The label changes with the value, for example to "Volume: 50%" at 0.5, while the key stays
    // "Volume", so the slider survives its own updates.
    rows.push_back(slider(QStringLiteral("Volume"),
                          volumeLabel(settings.volume()),
                          MenuSelector::volumeChanged,
                          static_cast<double>(settings.volume())));
    rows.push_back(separator(6));
    rows.push_back(item(QStringLiteral("Reset Slap Count"), MenuSelector::resetCount));
    rows.push_back(separator(7));
    StatusMenuRow quit = item(QStringLiteral("Quit Bonkly"), MenuSelector::quitApp);
    quit.keyEquivalent = QKeySequence(Qt::CTRL | Qt::Key_Q);
    rows.push_back(quit);
    return rows;
}
