/*
 * Turns sensor samples, USB events and agent reactions into sounds, effects, actions, log lines
 * and analytics. Accelerometer samples go straight into the detector on the sensor thread; a
 * detected slap and the other triggers are posted to the main thread before anything reacts. Slap,
 * lid and agent reactions then pass a cooldown, each kind with its own last time, so one kind
 * never blocks another. Settings are read when a reaction runs, so changes to switches and volume
 * apply at once, whereas sensitivity reaches the detector only through updateDetectorConfig().
 * Analytics are posted once more and built last.
 */
#include "engine/controller/SlapController.h"

#include "agent/CodexSoundPack.h"
#include "common/Diagnostics.h"
#include "common/MonotonicClock.h"
#include "engine/controller/ReactionAnalytics.h"
#include "engine/controller/ReactionLog.h"
#include "engine/settings/Notifications.h"
#include "engine/settings/SettingsStore.h"

#include <QMetaObject>
#include <algorithm>

namespace {

// Degrees per second the lid must reach to react.
double lidSpeedThreshold(LidAngleSensitivity sensitivity)
{
    // There is no default case, so compilers can warn when a new sensitivity is not handled; a
    // value outside the enumeration falls through to the medium threshold.
    switch (sensitivity) {
    case LidAngleSensitivity::gentle:
        return 25;
    case LidAngleSensitivity::medium:
        return 55;
    case LidAngleSensitivity::dramatic:
        return 95;
    }
    return 55;
}

// Grows linearly above the threshold, reaching full strength 160 deg/s beyond it, with a floor of
// 0.18 so a reaction that just qualifies is still noticeable. At the medium threshold of 55, a
// speed of 55 gives 0.18, 135 gives 80 / 160 = 0.5, and 215 or more gives 1.
double lidIntensity(double velocity, double threshold)
{
    return std::max(std::min((velocity - threshold) / 160, 1.0), 0.18);
}

} // namespace

// The detector is configured from the settings parameter, not m_settings: members are initialised
// in declaration order, and m_settings comes after the detector.
SlapController::SlapController(SettingsStore& settings,
                               Notifications& notifications,
                               SlapControllerParts parts,
                               const MonotonicClock& clock,
                               QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_slapDetector(detectorConfig(settings.sensitivity()))
    , m_settings(settings)
    , m_notifications(notifications)
    , m_clock(clock)
{
    // The lid reader already has its probe result, so availability and status can be shown before
    // any sample arrives.
    m_isLidAngleSensorAvailable = m_parts.lidAngleReader->foundStandardDevice();
    m_lidAngleStatus = m_parts.lidAngleReader->statusMessage();
    m_parts.audioPlayer->loadPack(m_settings.voicePack());
    // Doubling makes the middle setting neutral: 0.5 gives a multiplier of 1.0, and 1.0 gives 2.0.
    m_parts.screenShaker->setIntensityMultiplier(2 * m_settings.shakeIntensity());
    m_parts.brightnessFlash->setIntensityMultiplier(2 * m_settings.brightnessFlashIntensity());
    m_parts.screenFlash->setIntensityMultiplier(2 * m_settings.screenFlashIntensity());
    m_parts.hapticFeedback->setIntensityMultiplier(2 * m_settings.hapticIntensity());
    connectCallbacks();
}

SlapController::~SlapController()
{
    // The sensor thread calls into the detector and posts to this object: end it before anything goes.
    m_parts.accelerometer.reset();
    // The monitor's callbacks carry no owner check of their own.
    m_parts.usbMonitor->stop();
    m_parts.lidAngleReader->stop();
}

void SlapController::connectCallbacks()
{
    // Every callback is owned by a part of this controller, so none can outlive it; the posts are
    // dropped by Qt when the controller is gone before they run.
    m_slapDetector.setOnSlap([this](const SlapEvent& event) { handleSlap(event); });
    // Called directly rather than posted, so detection runs on the sensor thread; this callback
    // must not touch the settings or other parts.
    m_parts.accelerometer->setOnSample([this](double x, double y, double z) { m_slapDetector.process(x, y, z); });
    m_parts.lidAngleReader->setOnSample([this](double angle, double velocity, const QString& label) {
        QMetaObject::invokeMethod(
            this, [this, angle, velocity, label] { handleLidAngle(angle, velocity, label); }, Qt::QueuedConnection);
    });
    // The setting is checked for each event, since start() does not stop a running monitor when
    // the setting is off. It is not checked again when the posted reaction runs.
    m_parts.usbMonitor->setOnUSBEvent([this] {
        if (m_settings.usbMoanerEnabled())
            QMetaObject::invokeMethod(
                this, [this] { handleUSBMoan(); }, Qt::QueuedConnection);
    });
}

void SlapController::start()
{
    startAccelerometer();
    if (m_settings.usbMoanerEnabled())
        m_parts.usbMonitor->start();
    // Calling start() again after the setting is switched off is what stops the lid sensor here.
    if (!m_settings.lidAngleSensorEnabled()) {
        m_parts.lidAngleReader->stop();
        return;
    }
    if (!m_parts.lidAngleReader->start()) {
        Diagnostics::log("WARNING: Could not start lid angle sensor");
        Diagnostics::log(m_parts.lidAngleReader->statusMessage().toStdString());
    }
}

void SlapController::startAccelerometer()
{
    const bool failed = !m_parts.accelerometer->start();
    if (failed) {
        Diagnostics::log("WARNING: Could not start accelerometer");
        Diagnostics::log("This Mac may not have a compatible sensor (requires M1+ MacBook)");
    }
    // The reason is asked for only after a failure, so a successful start clears both flags.
    const bool unreadable = failed && m_parts.accelerometer->isDeviceUnreadable();
    // Both properties share one change signal, so it is emitted once if either flag changed, and
    // not on a repeated identical failure.
    if (failed == m_accelerometerStartFailed && unreadable == m_accelerometerUnreadable)
        return;
    m_accelerometerStartFailed = failed;
    m_accelerometerUnreadable = unreadable;
    emit accelerometerStartFailedChanged();
}

void SlapController::updateDetectorConfig()
{
    m_slapDetector.setConfig(detectorConfig(m_settings.sensitivity()));
}

void SlapController::handleSlap(const SlapEvent& event)
{
    // The event is captured by value because the reaction runs after this call has returned.
    QMetaObject::invokeMethod(
        this, [this, event] { reactToSlap(event); }, Qt::QueuedConnection);
}

void SlapController::reactToSlap(const SlapEvent& event)
{
    // A slap within the cooldown is dropped entirely: no sound, no action, and no increase of the
    // count.
    if (!passCooldown(m_lastSlapTime, m_settings.cooldownInterval()))
        return;
    m_parts.audioPlayer->playSlap(m_settings.dynamicVolume(), event.intensity, m_settings.volume());
    runEffectsInSlapOrder(event.intensity);
    const SlapActionTrigger trigger = actionTrigger(event.severity);
    m_parts.actionRunner->run(m_settings.rule(trigger), trigger);
    // Counted before the signal and the log line, so both see the new total.
    m_settings.incrementTotalSlapCount();
    emit m_notifications.slapCountChanged();
    recordLater([this, event] {
        return ReactionAnalytics::slapDetected(event, m_settings.voicePack().rawValue(), m_settings.totalSlapCount());
    });
    Diagnostics::log(ReactionLog::slap(event, m_settings.totalSlapCount()));
}

// Shared by slap and lid reactions; each effect depends on its own switch.
void SlapController::runEffectsInSlapOrder(double intensity)
{
    if (m_settings.screenShakeEnabled())
        m_parts.screenShaker->trigger(intensity);
    if (m_settings.brightnessFlashEnabled())
        m_parts.brightnessFlash->trigger(intensity);
    if (m_settings.hapticFeedbackEnabled())
        m_parts.hapticFeedback->trigger(intensity);
    if (m_settings.screenFlashEnabled())
        m_parts.screenFlash->trigger(intensity);
}

void SlapController::handleLidAngle(double angle, double velocity, const QString& status)
{
    // Published before the checks below, so the displayed values keep updating while reactions are
    // off or the lid is slow.
    publishLidSample(angle, velocity, status);
    if (!m_settings.isEnabled() || !m_settings.lidAngleSensorEnabled())
        return;
    const double threshold = lidSpeedThreshold(m_settings.lidAngleSensitivity());
    if (velocity < threshold)
        return;
    if (!passCooldown(m_lastLidAngleReactionTime, m_settings.cooldownInterval()))
        return;
    const double intensity = lidIntensity(velocity, threshold);
    m_parts.audioPlayer->playSlap(m_settings.dynamicVolume(), intensity, m_settings.volume());
    runEffectsInSlapOrder(intensity);
    Diagnostics::log(ReactionLog::lid(angle, velocity, intensity));
    recordLater([this, angle, velocity, intensity] {
        return ReactionAnalytics::lidReactionTriggered(angle, velocity, intensity, m_settings.voicePack().rawValue());
    });
}

void SlapController::publishLidSample(double angle, double velocity, const QString& status)
{
    // Each value is stored before its signal, so a slot reads the new one. The fields are updated
    // one after another, though: a directly connected slot for the angle still sees the previous
    // velocity.
    const bool available = m_parts.lidAngleReader->foundStandardDevice();
    if (m_lidAngle != angle) {
        m_lidAngle = angle;
        emit lidAngleChanged();
    }
    if (m_lidAngleVelocity != velocity) {
        m_lidAngleVelocity = velocity;
        emit lidAngleVelocityChanged();
    }
    if (m_lidAngleStatus != status) {
        m_lidAngleStatus = status;
        emit lidAngleStatusChanged();
    }
    if (m_isLidAngleSensorAvailable != available) {
        m_isLidAngleSensorAvailable = available;
        emit isLidAngleSensorAvailableChanged();
    }
}

void SlapController::handleUSBMoan()
{
    m_parts.audioPlayer->playRandom(m_settings.volume());
    recordLater([this] { return ReactionAnalytics::usbMoanTriggered(m_settings.voicePack().rawValue()); });
}

// The reaction is copied into the post, so the caller's object need not outlive this call.
void SlapController::handleAgentReaction(const AgentReaction& reaction)
{
    QMetaObject::invokeMethod(
        this, [this, reaction] { reactToAgent(reaction); }, Qt::QueuedConnection);
}

void SlapController::reactToAgent(const AgentReaction& reaction)
{
    if (!m_settings.codexReactionsEnabled())
        return;
    const CodexSoundPack& pack = CodexSoundPack::pack(m_settings.codexSoundPack());
    const CodexHookSound sound = pack.sound(reaction);
    // All agent reactions share one last time, but the incoming sound's cooldown decides. 1.5
    // seconds after the last reaction, a sound with a cooldown of 2 is dropped while one with 1
    // plays.
    if (!passCooldown(m_lastAgentReactionTime, sound.cooldown))
        return;
    const bool dynamicVolume = m_settings.dynamicVolume();
    // Without a file for the category, a clip of the loaded voice pack plays instead. Its volume
    // is capped at 1: 0.8 with a multiplier of 1.5 would be 1.2 and becomes 1.
    if (!m_parts.audioPlayer->playCodexSound(pack.id, sound, dynamicVolume, m_settings.volume()))
        m_parts.audioPlayer->playSlap(
            dynamicVolume, sound.intensity, std::min(m_settings.volume() * sound.volumeMultiplier, 1.0f));
    // An effect runs only when both the sound asks for it and the user's switch allows it.
    if (sound.shake && m_settings.screenShakeEnabled())
        m_parts.screenShaker->trigger(sound.intensity);
    if (sound.flash && m_settings.screenFlashEnabled())
        m_parts.screenFlash->trigger(sound.intensity);
    if (sound.brightness && m_settings.brightnessFlashEnabled())
        m_parts.brightnessFlash->trigger(sound.intensity);
    if (sound.haptic && m_settings.hapticFeedbackEnabled())
        m_parts.hapticFeedback->trigger(sound.intensity);
    Diagnostics::log(ReactionLog::agent(reaction, pack.id, sound));
    recordLater([reaction] { return ReactionAnalytics::codexReactionTriggered(reaction); });
}

bool SlapController::passCooldown(std::optional<double>& last, double cooldown)
{
    const double now = m_clock.now();
    // A rejected attempt leaves the last time alone, so steady triggers cannot postpone the next
    // reaction forever. With a last time of 10 and a cooldown of 1, 10.5 is rejected and 11
    // passes.
    if (last && now - *last < cooldown)
        return false;
    last = now;
    return true;
}

// If two slap reactions are already queued, both run before the first event is built, so that
// event may carry the count after the second slap, while each log line has its own count.
void SlapController::recordLater(std::function<AnalyticsEvent()> makeEvent)
{
    // Like the reaction's own task: built when it runs, so values such as the count are read then.
    QMetaObject::invokeMethod(
        this,
        [this, makeEvent = std::move(makeEvent)] { m_parts.analytics->track(makeEvent()); },
        Qt::QueuedConnection);
}
