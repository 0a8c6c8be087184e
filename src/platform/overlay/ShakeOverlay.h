#pragma once

// A photograph of one screen laid over that screen, shown while it exists; destroying it hides it.
class ShakeOverlay
{
public:
    virtual ~ShakeOverlay() = default;

    // Moves the photograph inside its unmoving window: dx points right, dy points up.
    virtual void setImageOffset(double dx, double dy) = 0;
};
