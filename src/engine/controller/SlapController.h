#pragma once

#include "agent/AgentReaction.h"
#include "engine/controller/SlapControllerParts.h"
#include "engine/detection/SlapDetector.h"
#include "engine/detection/SlapEvent.h"

#include <QObject>
#include <QString>
#include <optional>

class MonotonicClock;
class Notifications;
class SettingsStore;

// The engine's one central object: owns the sensors, the detector, the player, the effects and the
// action runner, publishes the lid sensor's values, and routes every trigger to its reaction.
// Threads: lives on the main thread, where every reaction runs; only the accelerometer's samples and
// handleSlap() run on the sensor thread, and they touch nothing but the detector and a post.
class SlapController final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLidAngleSensorAvailable READ isLidAngleSensorAvailable NOTIFY isLidAngleSensorAvailableChanged)
    Q_PROPERTY(QString lidAngleStatus READ lidAngleStatus NOTIFY lidAngleStatusChanged)
    Q_PROPERTY(double lidAngle READ lidAngle NOTIFY lidAngleChanged)
    Q_PROPERTY(double lidAngleVelocity READ lidAngleVelocity NOTIFY lidAngleVelocityChanged)
    Q_PROPERTY(bool accelerometerStartFailed READ accelerometerStartFailed NOTIFY accelerometerStartFailedChanged)
    Q_PROPERTY(bool accelerometerUnreadable READ accelerometerUnreadable NOTIFY accelerometerStartFailedChanged)

public:
    // Wires the parts and loads the stored pack and effect strengths; starts nothing. Cooldowns are
    // measured on the clock, which never goes backwards.
    SlapController(SettingsStore& settings,
                   Notifications& notifications,
                   SlapControllerParts parts,
                   const MonotonicClock& clock,
                   QObject* parent = nullptr);
    ~SlapController() override;
    SlapController(const SlapController&) = delete;
    SlapController& operator=(const SlapController&) = delete;

    // Starts the accelerometer, and the USB monitor and the lid sensor as their settings say; logs what
    // cannot be started. Changes nothing while everything runs.
    void start();
    // Gives the detector the parameters of the stored sensitivity, dropping an impact in progress.
    void updateDetectorConfig();

    // Sensor thread, with the detector's lock held: only copies the event and posts the reaction.
    void handleSlap(const SlapEvent& event);
    // One lid sample: published always, answered like a slap when the lid moves fast enough.
    void handleLidAngle(double angle, double velocity, const QString& status);
    // A random clip of the current pack; no cooldown.
    void handleUSBMoan();
    // Posts the agent reaction to the next turn of the main loop.
    void handleAgentReaction(const AgentReaction& reaction);

    ReactionPlayer& audioPlayer() { return *m_parts.audioPlayer; }
    USBEventSource& usbMonitor() { return *m_parts.usbMonitor; }
    MotionSensor& accelerometer() { return *m_parts.accelerometer; }
    LidSensor& lidAngleReader() { return *m_parts.lidAngleReader; }
    ReactionEffect& screenFlash() { return *m_parts.screenFlash; }
    ReactionEffect& screenShaker() { return *m_parts.screenShaker; }
    ReactionEffect& brightnessFlash() { return *m_parts.brightnessFlash; }
    ReactionEffect& hapticFeedback() { return *m_parts.hapticFeedback; }

    bool isLidAngleSensorAvailable() const { return m_isLidAngleSensorAvailable; }
    const QString& lidAngleStatus() const { return m_lidAngleStatus; }
    double lidAngle() const { return m_lidAngle; }
    double lidAngleVelocity() const { return m_lidAngleVelocity; }
    // True when the last start() could not start the accelerometer; false before any start().
    bool accelerometerStartFailed() const { return m_accelerometerStartFailed; }
    // True when that failure was a sensor that is present but refused to open, rather than no sensor.
    bool accelerometerUnreadable() const { return m_accelerometerUnreadable; }

signals:
    void isLidAngleSensorAvailableChanged();
    void lidAngleStatusChanged();
    void lidAngleChanged();
    void lidAngleVelocityChanged();
    void accelerometerStartFailedChanged();

private:
    void connectCallbacks();
    void reactToSlap(const SlapEvent& event);
    void reactToAgent(const AgentReaction& reaction);
    void runEffectsInSlapOrder(double intensity);
    void publishLidSample(double angle, double velocity, const QString& status);
    void startAccelerometer();
    // True, and the time moved to now, when at least `cooldown` seconds passed since `last`.
    bool passCooldown(std::optional<double>& last, double cooldown);
    void recordLater(std::function<AnalyticsEvent()> makeEvent);

    // The accelerometer's thread feeds the detector: the destructor ends it before anything else goes.
    SlapControllerParts m_parts;
    SlapDetector m_slapDetector;
    SettingsStore& m_settings;
    Notifications& m_notifications;
    const MonotonicClock& m_clock;
    bool m_isLidAngleSensorAvailable = false;
    QString m_lidAngleStatus = QStringLiteral("Lid angle sensor not checked");
    double m_lidAngle = 0;
    double m_lidAngleVelocity = 0;
    bool m_accelerometerStartFailed = false;
    bool m_accelerometerUnreadable = false;
    // Empty stands for the distant past: the first reaction of each kind always passes.
    std::optional<double> m_lastSlapTime;
    std::optional<double> m_lastLidAngleReactionTime;
    std::optional<double> m_lastAgentReactionTime;
};
