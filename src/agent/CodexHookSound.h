#pragma once

#include <QHashFunctions>
#include <QString>

// One sound profile of an agent sound pack: which clip group to play and which effects go with it.
struct CodexHookSound
{
    QString category;              // the pack's category prefix + a fixed suffix, e.g. "pain_build_failed"
    double intensity = 0.0;        // 0...1: volume scale under dynamic volume, strength of the effects
    float volumeMultiplier = 1.0f; // applied to the user's volume; may exceed 1, the player caps the result
    double cooldown = 0.0;         // seconds since the previous agent reaction before this one may play
    bool shake = false;
    bool flash = false;
    bool brightness = false;
    bool haptic = false;

    bool operator==(const CodexHookSound&) const = default;
};

inline size_t qHash(const CodexHookSound& sound, size_t seed = 0) noexcept
{
    return qHashMulti(seed,
                      sound.category,
                      sound.intensity,
                      sound.volumeMultiplier,
                      sound.cooldown,
                      sound.shake,
                      sound.flash,
                      sound.brightness,
                      sound.haptic);
}
