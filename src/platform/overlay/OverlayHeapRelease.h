#pragma once

// The overlays and their screen photographs are the program's largest short-lived allocations. glibc keeps
// the heap they freed with the process, so a user's system monitor would show it as used for good; once no
// overlay has been open for a moment that free heap goes back to the system. Main thread only.
class OverlayHeapRelease
{
public:
    // How long the last overlay must have been gone: rapid slaps open the next ones within this time.
    static constexpr int quietMilliseconds = 500;

    static void overlayOpened();
    static void overlayClosed();
};
