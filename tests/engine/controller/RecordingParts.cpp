/*
 * Implements controller parts that do no real work but write each call as a line of text into one
 * shared CallLog, which preserves the order of calls across parts. RecordingParts creates them,
 * gives their ownership to the bundle that the controller takes over, and keeps raw pointers
 * through which tests set results and send in samples.
 */
#include "RecordingParts.h"

#include <cstdio>

namespace {

// Writes up to six significant digits without trailing zeros, so 1.0 reads "1" and 0.5 reads
// "0.5". A float such as 0.8f, which is not exactly 0.8 once widened to double, still reads "0.8".
std::string number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

std::vector<std::string> CallLog::matching(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. "playSlap" finds "playSlap dynamic=1 ..." but not a line that mentions it
        // further on.
        if (call.rfind(prefix, 0) == 0)
            found.push_back(call);
    }
    return found;
}

void RecordingPlayer::loadPack(const VoicePack& pack)
{
    m_log.add("loadPack " + pack.rawValue().toStdString());
}

void RecordingPlayer::playSlap(bool dynamicVolume, double intensity, float volume)
{
    // Notes which thread made the call, so a test can check where sound is played. The latest call
    // overwrites the earlier ones.
    m_log.playerThread = QThread::currentThread();
    m_log.add("playSlap dynamic=" + std::to_string(dynamicVolume) + " intensity=" + number(intensity) +
              " volume=" + number(volume));
}

void RecordingPlayer::playRandom(float volume)
{
    m_log.playerThread = QThread::currentThread();
    m_log.add("playRandom volume=" + number(volume));
}

bool RecordingPlayer::playCodexSound(CodexSoundPackID pack,
                                     const CodexHookSound& sound,
                                     bool dynamicVolume,
                                     float volume)
{
    m_log.playerThread = QThread::currentThread();
    m_log.add("playCodexSound pack=" + rawValue(pack).toString().toStdString() + " sound=" +
              sound.category.toStdString() + " dynamic=" + std::to_string(dynamicVolume) + " volume=" + number(volume));
    // Set by the test to choose whether the pack has a matching sound. The call is logged either
    // way.
    return hasCodexSounds;
}

bool RecordingMotionSensor::start()
{
    m_log.add("accelerometer.start");
    return startResult;
}

bool RecordingLidSensor::start()
{
    m_log.add("lid.start");
    // The attempt is logged before the result is known to the caller, so "lid.start" appears even
    // when the start is made to fail.
    return startResult;
}

void RecordingEffect::trigger(double intensity)
{
    m_log.add(m_name + " " + number(intensity));
}

void RecordingActionRunner::run(const SlapActionRule& rule, SlapActionTrigger trigger)
{
    m_log.add("run " + std::string(title(trigger)) + " " + std::string(rawValue(rule.kind)));
}

void RecordingAnalytics::track(const AnalyticsEvent& event)
{
    m_log.add("track " + event.eventName.toStdString());
    // The log line holds only the name; the full event is kept here for tests that look at its
    // other contents.
    m_events.push_back(event);
}

// The parts refer to log and events, so both must outlive them.
RecordingParts::RecordingParts(CallLog& log, std::vector<AnalyticsEvent>& events)
{
    // Stores the raw pointer while the effect is still at hand, then returns the ownership. The
    // handle stays valid only as long as the effect's later owner keeps it.
    auto makeEffect = [&log](RecordingEffect*& handle, const char* name) {
        auto effect = std::make_unique<RecordingEffect>(log, name);
        handle = effect.get();
        return effect;
    };
    auto playerPart = std::make_unique<RecordingPlayer>(log);
    player = playerPart.get();
    auto usbPart = std::make_unique<RecordingUSBSource>(log);
    usb = usbPart.get();
    auto accelerometerPart = std::make_unique<RecordingMotionSensor>(log);
    accelerometer = accelerometerPart.get();
    auto lidPart = std::make_unique<RecordingLidSensor>(log);
    lid = lidPart.get();
    parts.audioPlayer = std::move(playerPart);
    parts.usbMonitor = std::move(usbPart);
    parts.accelerometer = std::move(accelerometerPart);
    parts.lidAngleReader = std::move(lidPart);
    parts.screenFlash = makeEffect(screenFlash, "screenFlash");
    parts.screenShaker = makeEffect(screenShaker, "shake");
    parts.brightnessFlash = makeEffect(brightnessFlash, "brightness");
    parts.hapticFeedback = makeEffect(hapticFeedback, "haptic");
    // The runner and the analytics need no handle, since tests read their calls from the log and
    // the event list.
    parts.actionRunner = std::make_unique<RecordingActionRunner>(log);
    parts.analytics = std::make_unique<RecordingAnalytics>(log, events);
}
