/*
 * Fakes for the controller's player, sensors, effects, action runner and analytics, all writing to
 * one CallLog that the test owns. RecordingParts builds a set, and the test hands its parts to the
 * controller while keeping raw pointers to drive them. Input travels the other way: the controller
 * installs its callbacks through the setters, and the test then calls the stored onSample or
 * onUSBEvent as the hardware would. Public fields such as startResult, found and hasCodexSounds
 * are set by the test to choose how a part answers.
 */
#pragma once

#include "engine/controller/SlapControllerParts.h"

#include <QThread>
#include <string>
#include <vector>

// Recording stand-ins for the controller's parts. Every call lands, as one line of text, in the shared log,
// so a test can assert the whole sequence of a reaction across parts.
struct CallLog
{
    std::vector<std::string> calls;
    // The thread of the latest player call, to show that reactions run on the main thread.
    QThread* playerThread = nullptr;

    // There is no lock here, so two threads must not add at the same time.
    void add(std::string call) { calls.push_back(std::move(call)); }
    // Calls whose text begins with the prefix.
    std::vector<std::string> matching(const std::string& prefix) const;
};

class RecordingPlayer final : public ReactionPlayer
{
public:
    explicit RecordingPlayer(CallLog& log)
        : m_log(log)
    {}

    void loadPack(const VoicePack& pack) override;
    void playSlap(bool dynamicVolume, double intensity, float volume) override;
    void playRandom(float volume) override;
    bool playCodexSound(CodexSoundPackID pack, const CodexHookSound& sound, bool dynamicVolume, float volume) override;

    // With false, playCodexSound is expected to report failure, which sends the controller on to
    // playSlap as its fallback.
    bool hasCodexSounds = true;

private:
    // A reference, not a copy: the log must outlive the part, which the controller may destroy
    // late.
    CallLog& m_log;
};

class RecordingMotionSensor final : public MotionSensor
{
public:
    explicit RecordingMotionSensor(CallLog& log)
        : m_log(log)
    {}

    bool start() override;
    bool isDeviceUnreadable() const override { return deviceUnreadable; }
    void stop() override { m_log.add("accelerometer.stop"); }
    // Keeps the callback without logging it, so installing one never shows up in an asserted
    // sequence. The parameter hides the field of the same name, hence this->.
    void setOnSample(SampleCallback onSample) override { this->onSample = std::move(onSample); }

    bool startResult = true;
    bool deviceUnreadable = false;
    SampleCallback onSample;

private:
    CallLog& m_log;
};

class RecordingLidSensor final : public LidSensor
{
public:
    explicit RecordingLidSensor(CallLog& log)
        : m_log(log)
    {}

    bool start() override;
    void stop() override { m_log.add("lid.stop"); }
    bool foundStandardDevice() const override { return found; }
    QString statusMessage() const override { return status; }
    void setOnSample(SampleCallback onSample) override { this->onSample = std::move(onSample); }

    bool found = true;
    bool startResult = true;
    QString status = QStringLiteral("Lid angle sensor detected and ready.");
    SampleCallback onSample;

private:
    CallLog& m_log;
};

class RecordingUSBSource final : public USBEventSource
{
public:
    explicit RecordingUSBSource(CallLog& log)
        : m_log(log)
    {}

    void start() override { m_log.add("usb.start"); }
    void stop() override { m_log.add("usb.stop"); }
    void setOnUSBEvent(EventCallback onUSBEvent) override { this->onUSBEvent = std::move(onUSBEvent); }

    EventCallback onUSBEvent;

private:
    CallLog& m_log;
};

class RecordingEffect final : public ReactionEffect
{
public:
    RecordingEffect(CallLog& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {}

    void trigger(double intensity) override;
    double intensityMultiplier() const override { return m_intensityMultiplier; }
    // Stored but not logged; a test has to read it back through intensityMultiplier().
    void setIntensityMultiplier(double intensityMultiplier) override { m_intensityMultiplier = intensityMultiplier; }

private:
    CallLog& m_log;
    std::string m_name;
    double m_intensityMultiplier = 1.0;
};

class RecordingActionRunner final : public SlapActionHandler
{
public:
    explicit RecordingActionRunner(CallLog& log)
        : m_log(log)
    {}

    void run(const SlapActionRule& rule, SlapActionTrigger trigger) override;

private:
    CallLog& m_log;
};

class RecordingAnalytics final : public AnalyticsSink
{
public:
    explicit RecordingAnalytics(CallLog& log, std::vector<AnalyticsEvent>& events)
        : m_log(log)
        , m_events(events)
    {}

    void track(const AnalyticsEvent& event) override;

private:
    CallLog& m_log;
    // Whole events go here, because the log line carries too little to check metadata or
    // notification text.
    std::vector<AnalyticsEvent>& m_events;
};

// One set of recording parts, with the test's handles on them; the controller takes ownership.
struct RecordingParts
{
    RecordingParts(CallLog& log, std::vector<AnalyticsEvent>& events);

    // Owns the objects that the pointers below refer to. Once the parts are handed over, those
    // pointers are good only as long as the controller lives. The action runner and analytics have
    // no pointer, as their results are read from the log and the events.
    SlapControllerParts parts;
    RecordingPlayer* player;
    RecordingUSBSource* usb;
    RecordingMotionSensor* accelerometer;
    RecordingLidSensor* lid;
    RecordingEffect* screenFlash;
    RecordingEffect* screenShaker;
    RecordingEffect* brightnessFlash;
    RecordingEffect* hapticFeedback;
};
