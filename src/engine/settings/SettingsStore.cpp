/*
 * Keeps the settings in memory, loaded from UserDefaults at construction and written back on each
 * assignment. Plain settings go through assign(), which changes the member, emits its own signal,
 * stores it and then posts settingsChanged; slap rules take the same path through assignRule() and
 * saveRule(), as JSON text. The slap count posts no settingsChanged, while completing onboarding
 * also posts a notification and records an analytics event. No setter compares old and new values,
 * so assigning an equal one still signals and writes.
 */
#include "engine/settings/SettingsStore.h"

#include "analytics/AnalyticsLite.h"

#include <QDateTime>
#include <limits>

namespace {

// The stored integer picks the case with that raw value; absent reads as 0, any other integer as fallback.
template <class Level> Level readLevel(const UserDefaults& defaults, const QString& key, Level fallback)
{
    // For "sensitivity" a stored 3 gives high, 9 gives the fallback medium, and a missing key
    // gives veryLow, because the fallback covers unmatched numbers only.
    return fromRawValue<Level>(defaults.integerForKey(key).value_or(0)).value_or(fallback);
}

CodexSoundPackID readSoundPack(const UserDefaults& defaults, const QString& key)
{
    // Held in a named local because the view passed to the look-up below points into it.
    const QString text = defaults.stringForKey(key).value_or(QString());
    return fromRawValue<CodexSoundPackID>(QStringView(text)).value_or(CodexSoundPackID::developerPain);
}

// The persist() overloads let assign() pick the storage form from the member's type. A setting of
// a new type needs its own overload here, and the constructor must read it back in the same form.
void persist(UserDefaults& defaults, const QString& key, bool value)
{
    defaults.setBool(key, value);
}

void persist(UserDefaults& defaults, const QString& key, double value)
{
    defaults.setDouble(key, value);
}

void persist(UserDefaults& defaults, const QString& key, float value)
{
    defaults.setFloat(key, value);
}

void persist(UserDefaults& defaults, const QString& key, const VoicePack& value)
{
    defaults.setString(key, value.rawValue());
}

void persist(UserDefaults& defaults, const QString& key, SensitivityLevel value)
{
    defaults.setInteger(key, rawValue(value));
}

void persist(UserDefaults& defaults, const QString& key, LidAngleSensitivity value)
{
    defaults.setInteger(key, rawValue(value));
}

void persist(UserDefaults& defaults, const QString& key, CodexSoundPackID value)
{
    defaults.setString(key, rawValue(value).toString());
}

} // namespace

// Loads through the initializers, so nothing is signalled or written while the store is being
// built. They read m_defaults, directly or through loadRule(), so it has to be initialised before
// the settings. The value after each value_or applies when the key is absent; the cooldown then
// becomes 0.75, the seconds of CooldownOption::medium.
SettingsStore::SettingsStore(UserDefaults& defaults,
                             Notifications& notifications,
                             AnalyticsLite& analytics,
                             QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_notifications(notifications)
    , m_analytics(analytics)
    , m_isEnabled(m_defaults.boolForKey(QStringLiteral("isEnabled")).value_or(true))
    , m_voicePack(VoicePack(m_defaults.stringForKey(QStringLiteral("voicePack")).value_or(QString())))
    , m_sensitivity(readLevel<SensitivityLevel>(m_defaults, QStringLiteral("sensitivity"), SensitivityLevel::medium))
    , m_cooldownInterval(m_defaults.doubleForKey(QStringLiteral("cooldown")).value_or(0.75))
    , m_dynamicVolume(m_defaults.boolForKey(QStringLiteral("dynamicVolume")).value_or(true))
    , m_totalSlapCount(m_defaults.integerForKey(QStringLiteral("totalSlapCount")).value_or(0))
    , m_showCountInMenuBar(m_defaults.boolForKey(QStringLiteral("showCountInMenuBar")).value_or(true))
    , m_launchAtLogin(m_defaults.boolForKey(QStringLiteral("launchAtLogin")).value_or(false))
    , m_screenFlashEnabled(m_defaults.boolForKey(QStringLiteral("screenFlashEnabled")).value_or(false))
    , m_usbMoanerEnabled(m_defaults.boolForKey(QStringLiteral("usbMoanerEnabled")).value_or(false))
    , m_lidAngleSensorEnabled(m_defaults.boolForKey(QStringLiteral("lidAngleSensorEnabled")).value_or(false))
    , m_lidAngleSensitivity(readLevel<LidAngleSensitivity>(
          m_defaults, QStringLiteral("lidAngleSensitivity"), LidAngleSensitivity::medium))
    , m_screenShakeEnabled(m_defaults.boolForKey(QStringLiteral("screenShakeEnabled")).value_or(false))
    , m_brightnessFlashEnabled(m_defaults.boolForKey(QStringLiteral("brightnessFlashEnabled")).value_or(false))
    , m_hapticFeedbackEnabled(m_defaults.boolForKey(QStringLiteral("hapticFeedbackEnabled")).value_or(true))
    , m_codexReactionsEnabled(m_defaults.boolForKey(QStringLiteral("codexReactionsEnabled")).value_or(false))
    , m_codexSoundPack(readSoundPack(m_defaults, QStringLiteral("codexSoundPack")))
    , m_lightSlapAction(loadRule(QStringLiteral("lightSlapAction"), SlapActionRule{SlapActionKind::none, {}, {}}))
    , m_mediumSlapAction(loadRule(QStringLiteral("mediumSlapAction"), SlapActionRule{SlapActionKind::none, {}, {}}))
    , m_hardSlapAction(loadRule(QStringLiteral("hardSlapAction"), SlapActionRule{SlapActionKind::hideAllApps, {}, {}}))
    , m_shakeIntensity(m_defaults.doubleForKey(QStringLiteral("shakeIntensity")).value_or(0.7))
    , m_brightnessFlashIntensity(m_defaults.doubleForKey(QStringLiteral("brightnessFlashIntensity")).value_or(0.5))
    , m_screenFlashIntensity(m_defaults.doubleForKey(QStringLiteral("screenFlashIntensity")).value_or(0.5))
    , m_hapticIntensity(m_defaults.doubleForKey(QStringLiteral("hapticIntensity")).value_or(0.7))
    , m_volume(m_defaults.floatForKey(QStringLiteral("volume")).value_or(0.8f))
    , m_onboardingComplete(m_defaults.boolForKey(QStringLiteral("onboardingComplete")).value_or(false))
{}

void SettingsStore::setIsEnabled(bool value)
{
    // The key repeats the one the constructor reads; changing it in one place alone would save the
    // setting where the next launch does not look.
    assign(m_isEnabled, value, &SettingsStore::isEnabledChanged, "isEnabled");
}

void SettingsStore::setVoicePack(const VoicePack& value)
{
    assign(m_voicePack, value, &SettingsStore::voicePackChanged, "voicePack");
}

void SettingsStore::setSensitivity(SensitivityLevel value)
{
    assign(m_sensitivity, value, &SettingsStore::sensitivityChanged, "sensitivity");
}

void SettingsStore::setCooldownInterval(double value)
{
    // Stored under "cooldown", not the property's name. The seconds are kept as given, with no
    // range check, so 0.5 is accepted although no CooldownOption has that value.
    assign(m_cooldownInterval, value, &SettingsStore::cooldownIntervalChanged, "cooldown");
}

void SettingsStore::setDynamicVolume(bool value)
{
    assign(m_dynamicVolume, value, &SettingsStore::dynamicVolumeChanged, "dynamicVolume");
}

// Does not use assign(), so counting a slap does not make every settingsChanged observer run;
// whoever changes the count posts slapCountChanged.
void SettingsStore::setTotalSlapCount(qint64 value)
{
    m_totalSlapCount = value;
    emit totalSlapCountChanged();
    m_defaults.setInteger(QStringLiteral("totalSlapCount"), m_totalSlapCount);
}

void SettingsStore::setShowCountInMenuBar(bool value)
{
    assign(m_showCountInMenuBar, value, &SettingsStore::showCountInMenuBarChanged, "showCountInMenuBar");
}

void SettingsStore::setLaunchAtLogin(bool value)
{
    assign(m_launchAtLogin, value, &SettingsStore::launchAtLoginChanged, "launchAtLogin");
}

void SettingsStore::setScreenFlashEnabled(bool value)
{
    assign(m_screenFlashEnabled, value, &SettingsStore::screenFlashEnabledChanged, "screenFlashEnabled");
}

void SettingsStore::setUsbMoanerEnabled(bool value)
{
    assign(m_usbMoanerEnabled, value, &SettingsStore::usbMoanerEnabledChanged, "usbMoanerEnabled");
}

void SettingsStore::setLidAngleSensorEnabled(bool value)
{
    assign(m_lidAngleSensorEnabled, value, &SettingsStore::lidAngleSensorEnabledChanged, "lidAngleSensorEnabled");
}

void SettingsStore::setLidAngleSensitivity(LidAngleSensitivity value)
{
    assign(m_lidAngleSensitivity, value, &SettingsStore::lidAngleSensitivityChanged, "lidAngleSensitivity");
}

void SettingsStore::setScreenShakeEnabled(bool value)
{
    assign(m_screenShakeEnabled, value, &SettingsStore::screenShakeEnabledChanged, "screenShakeEnabled");
}

void SettingsStore::setBrightnessFlashEnabled(bool value)
{
    assign(m_brightnessFlashEnabled, value, &SettingsStore::brightnessFlashEnabledChanged, "brightnessFlashEnabled");
}

void SettingsStore::setHapticFeedbackEnabled(bool value)
{
    assign(m_hapticFeedbackEnabled, value, &SettingsStore::hapticFeedbackEnabledChanged, "hapticFeedbackEnabled");
}

void SettingsStore::setCodexReactionsEnabled(bool value)
{
    assign(m_codexReactionsEnabled, value, &SettingsStore::codexReactionsEnabledChanged, "codexReactionsEnabled");
}

void SettingsStore::setCodexSoundPack(CodexSoundPackID value)
{
    assign(m_codexSoundPack, value, &SettingsStore::codexSoundPackChanged, "codexSoundPack");
}

void SettingsStore::setLightSlapAction(const SlapActionRule& value)
{
    assignRule(m_lightSlapAction, value, &SettingsStore::lightSlapActionChanged, "lightSlapAction");
}

void SettingsStore::setMediumSlapAction(const SlapActionRule& value)
{
    assignRule(m_mediumSlapAction, value, &SettingsStore::mediumSlapActionChanged, "mediumSlapAction");
}

void SettingsStore::setHardSlapAction(const SlapActionRule& value)
{
    assignRule(m_hardSlapAction, value, &SettingsStore::hardSlapActionChanged, "hardSlapAction");
}

void SettingsStore::setShakeIntensity(double value)
{
    assign(m_shakeIntensity, value, &SettingsStore::shakeIntensityChanged, "shakeIntensity");
}

void SettingsStore::setBrightnessFlashIntensity(double value)
{
    assign(
        m_brightnessFlashIntensity, value, &SettingsStore::brightnessFlashIntensityChanged, "brightnessFlashIntensity");
}

void SettingsStore::setScreenFlashIntensity(double value)
{
    assign(m_screenFlashIntensity, value, &SettingsStore::screenFlashIntensityChanged, "screenFlashIntensity");
}

void SettingsStore::setHapticIntensity(double value)
{
    assign(m_hapticIntensity, value, &SettingsStore::hapticIntensityChanged, "hapticIntensity");
}

void SettingsStore::setVolume(float value)
{
    // The type is float from member to storage, which selects setFloat() to match the
    // floatForKey() of the constructor.
    assign(m_volume, value, &SettingsStore::volumeChanged, "volume");
}

// Each assignment of true announces completion and records an event again, even when it was true
// before; false is only stored and signalled as a plain setting.
void SettingsStore::setOnboardingComplete(bool value)
{
    assign(m_onboardingComplete, value, &SettingsStore::onboardingCompleteChanged, "onboardingComplete");
    // Tests the member rather than the argument, because slots run inside assign() may have
    // changed it meanwhile.
    if (!m_onboardingComplete)
        return;
    emit m_notifications.onboardingCompleted();
    recordOnboardingCompleted();
}

void SettingsStore::incrementTotalSlapCount()
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    // Stays at the largest value, since adding 1 there would be signed overflow. The setter still
    // runs at the limit, so the signal and the write happen as for 41 to 42.
    setTotalSlapCount(m_totalSlapCount == largest ? largest : m_totalSlapCount + 1);
}

// Returns a copy, so editing the result changes nothing until it goes back through the matching
// setter. A trigger outside the enum gets the light rule.
SlapActionRule SettingsStore::rule(SlapActionTrigger trigger) const
{
    switch (trigger) {
    case SlapActionTrigger::light:
        return m_lightSlapAction;
    case SlapActionTrigger::medium:
        return m_mediumSlapAction;
    case SlapActionTrigger::hard:
        return m_hardSlapAction;
    }
    return m_lightSlapAction;
}

// Stores and announces a rule but leaves the member alone; assignRule() sets that first.
void SettingsStore::saveRule(const SlapActionRule& rule, const QString& key)
{
    m_defaults.setString(key, QString::fromUtf8(rule.toJson()));
    emit m_notifications.settingsChanged(this);
}

template <class T>
void SettingsStore::assign(T& member, const T& value, void (SettingsStore::*changed)(), const char* key)
{
    // Without an equality test here, a slot on the changed signal that sets the same setting
    // unconditionally would recurse without end.
    member = value;
    // Slots connected directly run before the write below, so they see the new member but still
    // the old stored value; settingsChanged observers find both up to date.
    emit(this->*changed)();
    // Writes the member, not the argument: if a slot has just assigned a newer value, this stores
    // that one instead of putting the older one back.
    persist(m_defaults, QString::fromLatin1(key), member);
    emit m_notifications.settingsChanged(this);
}

void SettingsStore::assignRule(SlapActionRule& member,
                               const SlapActionRule& value,
                               void (SettingsStore::*changed)(),
                               const char* key)
{
    member = value;
    emit(this->*changed)();
    // Passes the member for the same reason as assign(): a rule replaced by a slot during the
    // signal must not be overwritten in storage.
    saveRule(member, QString::fromLatin1(key));
}

// Runs while the constructor is still initialising members, so it may rely on m_defaults but not
// on any setting.
SlapActionRule SettingsStore::loadRule(const QString& key, const SlapActionRule& defaultRule) const
{
    const std::optional<QString> json = m_defaults.stringForKey(key);
    if (!json)
        return defaultRule;
    // Text that does not parse as a rule also gives the default, and the stored text stays
    // untouched until the rule is next assigned.
    return SlapActionRule::fromJson(json->toUtf8()).value_or(defaultRule);
}

// track() only buffers under the client's own lock and uploads on the client's transport, so the main
// thread never waits for the network. Its outcome is of no interest here.
void SettingsStore::recordOnboardingCompleted()
{
    // The time is taken here in UTC, so it marks the completion and not a later upload.
    m_analytics.track(AnalyticsEvent(
        {.eventName = QStringLiteral("onboarding_completed"), .occurredAt = QDateTime::currentDateTimeUtc()}));
}
