/*
 * Gives typed, observable access to the program's settings: each Qt property ties a reader, a
 * setter and a change signal to one field. A reader returns the field as it stands, and a setter
 * takes a value of the field's own type. The private helpers assign and assignRule take the field,
 * the new value, the signal and the storage key together, so a setter has to pair these four
 * correctly. The three slap rules are fields like the others, and a caller that knows only the
 * force level gets its rule through rule().
 */
#pragma once

#include "agent/CodexSoundPackID.h"
#include "engine/settings/LidAngleSensitivity.h"
#include "engine/settings/Notifications.h"
#include "engine/settings/SensitivityLevel.h"
#include "engine/settings/SlapActionRule.h"
#include "engine/settings/SlapActionTrigger.h"
#include "engine/settings/VoicePack.h"
#include "platform/defaults/UserDefaults.h"

#include <QObject>
#include <QString>

// The forward declaration is enough because only a reference to the client is kept; a source file
// that calls it must include its full header.
class AnalyticsLite;

// The one settings object of the process. Every setting is read once at creation (absent or unreadable
// values give the defaults) and written through to the user defaults at each assignment, which then posts
// "settingsChanged" (the slap count alone is written without it). Values are never clamped: the interface
// offers only values in range, and the effects use what they find. Main thread.
class SettingsStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(VoicePack voicePack READ voicePack WRITE setVoicePack NOTIFY voicePackChanged)
    Q_PROPERTY(SensitivityLevel sensitivity READ sensitivity WRITE setSensitivity NOTIFY sensitivityChanged)
    Q_PROPERTY(double cooldownInterval READ cooldownInterval WRITE setCooldownInterval NOTIFY cooldownIntervalChanged)
    Q_PROPERTY(bool dynamicVolume READ dynamicVolume WRITE setDynamicVolume NOTIFY dynamicVolumeChanged)
    Q_PROPERTY(qint64 totalSlapCount READ totalSlapCount WRITE setTotalSlapCount NOTIFY totalSlapCountChanged)
    Q_PROPERTY(
        bool showCountInMenuBar READ showCountInMenuBar WRITE setShowCountInMenuBar NOTIFY showCountInMenuBarChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(
        bool screenFlashEnabled READ screenFlashEnabled WRITE setScreenFlashEnabled NOTIFY screenFlashEnabledChanged)
    Q_PROPERTY(bool usbMoanerEnabled READ usbMoanerEnabled WRITE setUsbMoanerEnabled NOTIFY usbMoanerEnabledChanged)
    Q_PROPERTY(bool lidAngleSensorEnabled READ lidAngleSensorEnabled WRITE setLidAngleSensorEnabled NOTIFY
                   lidAngleSensorEnabledChanged)
    Q_PROPERTY(LidAngleSensitivity lidAngleSensitivity READ lidAngleSensitivity WRITE setLidAngleSensitivity NOTIFY
                   lidAngleSensitivityChanged)
    Q_PROPERTY(
        bool screenShakeEnabled READ screenShakeEnabled WRITE setScreenShakeEnabled NOTIFY screenShakeEnabledChanged)
    Q_PROPERTY(bool brightnessFlashEnabled READ brightnessFlashEnabled WRITE setBrightnessFlashEnabled NOTIFY
                   brightnessFlashEnabledChanged)
    Q_PROPERTY(bool hapticFeedbackEnabled READ hapticFeedbackEnabled WRITE setHapticFeedbackEnabled NOTIFY
                   hapticFeedbackEnabledChanged)
    Q_PROPERTY(bool codexReactionsEnabled READ codexReactionsEnabled WRITE setCodexReactionsEnabled NOTIFY
                   codexReactionsEnabledChanged)
    Q_PROPERTY(CodexSoundPackID codexSoundPack READ codexSoundPack WRITE setCodexSoundPack NOTIFY codexSoundPackChanged)
    Q_PROPERTY(
        SlapActionRule lightSlapAction READ lightSlapAction WRITE setLightSlapAction NOTIFY lightSlapActionChanged)
    Q_PROPERTY(
        SlapActionRule mediumSlapAction READ mediumSlapAction WRITE setMediumSlapAction NOTIFY mediumSlapActionChanged)
    Q_PROPERTY(SlapActionRule hardSlapAction READ hardSlapAction WRITE setHardSlapAction NOTIFY hardSlapActionChanged)
    Q_PROPERTY(double shakeIntensity READ shakeIntensity WRITE setShakeIntensity NOTIFY shakeIntensityChanged)
    Q_PROPERTY(double brightnessFlashIntensity READ brightnessFlashIntensity WRITE setBrightnessFlashIntensity NOTIFY
                   brightnessFlashIntensityChanged)
    Q_PROPERTY(double screenFlashIntensity READ screenFlashIntensity WRITE setScreenFlashIntensity NOTIFY
                   screenFlashIntensityChanged)
    Q_PROPERTY(double hapticIntensity READ hapticIntensity WRITE setHapticIntensity NOTIFY hapticIntensityChanged)
    Q_PROPERTY(float volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(
        bool onboardingComplete READ onboardingComplete WRITE setOnboardingComplete NOTIFY onboardingCompleteChanged)

public:
    // Reads every key; writes nothing and posts nothing. The analytics client receives the
    // "onboarding_completed" event.
    SettingsStore(UserDefaults& defaults,
                  Notifications& notifications,
                  AnalyticsLite& analytics,
                  QObject* parent = nullptr);

    // The readers below return the field in memory and do not go back to the user defaults. A
    // value changed there by other means is therefore not seen until a store is created again.
    bool isEnabled() const { return m_isEnabled; }
    // The reference is to the live field, so it shows the new pack after setVoicePack. Copy the
    // pack first if the old one is still needed after a change.
    const VoicePack& voicePack() const { return m_voicePack; }
    SensitivityLevel sensitivity() const { return m_sensitivity; }
    double cooldownInterval() const { return m_cooldownInterval; }
    bool dynamicVolume() const { return m_dynamicVolume; }
    qint64 totalSlapCount() const { return m_totalSlapCount; }
    bool showCountInMenuBar() const { return m_showCountInMenuBar; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    bool screenFlashEnabled() const { return m_screenFlashEnabled; }
    bool usbMoanerEnabled() const { return m_usbMoanerEnabled; }
    bool lidAngleSensorEnabled() const { return m_lidAngleSensorEnabled; }
    LidAngleSensitivity lidAngleSensitivity() const { return m_lidAngleSensitivity; }
    bool screenShakeEnabled() const { return m_screenShakeEnabled; }
    bool brightnessFlashEnabled() const { return m_brightnessFlashEnabled; }
    bool hapticFeedbackEnabled() const { return m_hapticFeedbackEnabled; }
    bool codexReactionsEnabled() const { return m_codexReactionsEnabled; }
    CodexSoundPackID codexSoundPack() const { return m_codexSoundPack; }
    // These three readers also refer to live fields. Code that compares the old rule with the new
    // one must take its copy before calling the setter.
    const SlapActionRule& lightSlapAction() const { return m_lightSlapAction; }
    const SlapActionRule& mediumSlapAction() const { return m_mediumSlapAction; }
    const SlapActionRule& hardSlapAction() const { return m_hardSlapAction; }
    double shakeIntensity() const { return m_shakeIntensity; }
    double brightnessFlashIntensity() const { return m_brightnessFlashIntensity; }
    double screenFlashIntensity() const { return m_screenFlashIntensity; }
    double hapticIntensity() const { return m_hapticIntensity; }
    float volume() const { return m_volume; }
    bool onboardingComplete() const { return m_onboardingComplete; }

    void setIsEnabled(bool value);
    void setVoicePack(const VoicePack& value);
    void setSensitivity(SensitivityLevel value);
    void setCooldownInterval(double value);
    void setDynamicVolume(bool value);
    // Replaces the count outright. To add a slap use incrementTotalSlapCount: adding one to
    // 9223372036854775807 by hand overflows a signed integer, which C++ leaves undefined.
    void setTotalSlapCount(qint64 value);
    void setShowCountInMenuBar(bool value);
    void setLaunchAtLogin(bool value);
    void setScreenFlashEnabled(bool value);
    void setUsbMoanerEnabled(bool value);
    void setLidAngleSensorEnabled(bool value);
    void setLidAngleSensitivity(LidAngleSensitivity value);
    void setScreenShakeEnabled(bool value);
    void setBrightnessFlashEnabled(bool value);
    void setHapticFeedbackEnabled(bool value);
    void setCodexReactionsEnabled(bool value);
    void setCodexSoundPack(CodexSoundPackID value);
    // A rule is replaced as a whole. To change only its kind, copy the current rule, set the kind
    // in the copy and pass that back; a freshly built rule would wipe the application path and the
    // website text.
    void setLightSlapAction(const SlapActionRule& value);
    void setMediumSlapAction(const SlapActionRule& value);
    void setHardSlapAction(const SlapActionRule& value);
    void setShakeIntensity(double value);
    void setBrightnessFlashIntensity(double value);
    void setScreenFlashIntensity(double value);
    void setHapticIntensity(double value);
    void setVolume(float value);
    void setOnboardingComplete(bool value);

    // One more slap, saturating at the largest count rather than overflowing. Posts nothing, like
    // setTotalSlapCount: the caller posts "slapCountChanged".
    void incrementTotalSlapCount();

    // Returns a copy, unlike the three property readers, so an action in progress keeps its rule
    // even if the setting is changed meanwhile.
    SlapActionRule rule(SlapActionTrigger trigger) const;
    // Writes the rule's JSON under the key and posts "settingsChanged"; the property is not changed.
    void saveRule(const SlapActionRule& rule, const QString& key);

signals:
    // The change signals carry no value, so a receiver reads the property again. Over a queued
    // connection it gets the value at the time of delivery, which may be later than the one that
    // caused the signal.
    void isEnabledChanged();
    void voicePackChanged();
    void sensitivityChanged();
    void cooldownIntervalChanged();
    void dynamicVolumeChanged();
    void totalSlapCountChanged();
    void showCountInMenuBarChanged();
    void launchAtLoginChanged();
    void screenFlashEnabledChanged();
    void usbMoanerEnabledChanged();
    void lidAngleSensorEnabledChanged();
    void lidAngleSensitivityChanged();
    void screenShakeEnabledChanged();
    void brightnessFlashEnabledChanged();
    void hapticFeedbackEnabledChanged();
    void codexReactionsEnabledChanged();
    void codexSoundPackChanged();
    void lightSlapActionChanged();
    void mediumSlapActionChanged();
    void hardSlapActionChanged();
    void shakeIntensityChanged();
    void brightnessFlashIntensityChanged();
    void screenFlashIntensityChanged();
    void hapticIntensityChanged();
    void volumeChanged();
    void onboardingCompleteChanged();

private:
    // T is deduced from both the field and the value, so the two must have exactly the same type:
    // a double passed for the float volume would not compile. The signal comes as a member
    // pointer, which lets one body serve fields of different types. Only the declaration is here,
    // so the definition must be visible to the setters that use it.
    template <class T> void assign(T& member, const T& value, void (SettingsStore::*changed)(), const char* key);
    // Takes the same four arguments as assign, for the rule fields, whose stored form is JSON text
    // rather than a plain value.
    void
    assignRule(SlapActionRule& member, const SlapActionRule& value, void (SettingsStore::*changed)(), const char* key);
    // The default replaces the stored rule as a whole, not member by member.
    // SlapActionRule::fromJson gives nothing for an unknown kind, for example, so the path and the
    // website stored beside that kind are dropped too.
    SlapActionRule loadRule(const QString& key, const SlapActionRule& defaultRule) const;
    void recordOnboardingCompleted();

    // These three objects are borrowed: they must be created before the store and outlive it.
    // Fields are initialised in the order of declaration, whatever the order in the constructor's
    // initialiser list, so m_defaults has to stay above the settings for their initialisers to
    // read through it.
    UserDefaults& m_defaults;
    Notifications& m_notifications;
    AnalyticsLite& m_analytics;
    // The plain fields from here on have no initialiser of their own. A new bool or number must be
    // set by the constructor, or it starts with an indeterminate value.
    bool m_isEnabled;
    // An empty stored text cannot produce a nameless pack, because the VoicePack constructor turns
    // it into the default pack.
    VoicePack m_voicePack;
    SensitivityLevel m_sensitivity;
    double m_cooldownInterval;
    bool m_dynamicVolume;
    qint64 m_totalSlapCount;
    bool m_showCountInMenuBar;
    bool m_launchAtLogin;
    bool m_screenFlashEnabled;
    bool m_usbMoanerEnabled;
    bool m_lidAngleSensorEnabled;
    LidAngleSensitivity m_lidAngleSensitivity;
    bool m_screenShakeEnabled;
    bool m_brightnessFlashEnabled;
    bool m_hapticFeedbackEnabled;
    bool m_codexReactionsEnabled;
    CodexSoundPackID m_codexSoundPack;
    SlapActionRule m_lightSlapAction;
    SlapActionRule m_mediumSlapAction;
    SlapActionRule m_hardSlapAction;
    double m_shakeIntensity;
    double m_brightnessFlashIntensity;
    double m_screenFlashIntensity;
    double m_hapticIntensity;
    float m_volume;
    bool m_onboardingComplete;
};
