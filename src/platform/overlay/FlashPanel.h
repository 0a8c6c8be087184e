#pragma once

// One white panel over one screen, shown while it exists; destroying it hides it.
class FlashPanel
{
public:
    virtual ~FlashPanel() = default;

    // Starts fading the panel to fully transparent over `seconds`; the owner destroys it afterwards.
    virtual void fadeOut(double seconds) = 0;
};
