#pragma once

#include "agent/AgentReaction.h"
#include "agent/CodexHookSound.h"
#include "agent/CodexSoundPackID.h"
#include "engine/detection/SlapEvent.h"

#include <cstdint>
#include <string>

// The diagnostic line of each reaction, without the "[Bonkly] " prefix. Numbers use C formatting, so the
// rounding is printf's.
struct ReactionLog
{
    // "MEDIUM_SHOCK amp=0.4123g vol=60% detectors=impact+jerk total=12"; vol is the event's intensity.
    static std::string slap(const SlapEvent& event, std::int64_t totalSlapCount);
    // "LID_ANGLE angle=97deg velocity=60deg/s vol=22%".
    static std::string lid(double angle, double velocity, double intensity);
    // "Codex reaction hook=Stop variant=finished pack=developerPain sound=pain_done level=1".
    static std::string agent(const AgentReaction& reaction, CodexSoundPackID pack, const CodexHookSound& sound);
};
