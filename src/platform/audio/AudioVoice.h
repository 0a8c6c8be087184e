#pragma once

// One prepared clip that can be started at any time; owned by the caller, released with it.
// Called on the main thread.
class AudioVoice
{
public:
    virtual ~AudioVoice() = default;

    // Sets the volume, rewinds to the start (cutting this voice's earlier run) and plays.
    virtual void play(float volume) = 0;
};
