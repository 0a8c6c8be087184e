#pragma once

#include <QString>

class SlapController;

// What the onboarding screen and the General tab say about the motion sensor: that this computer has none,
// or that it has one the program may not read, with the guide that says how to allow it. Main thread.
class SensorNotice
{
public:
    enum class State
    {
        working,   // started, or not tried yet
        missing,   // no motion sensor device on this computer
        unreadable // the device is there but refused to open
    };

    static State state(const SlapController& controller);

    // The onboarding screen's line; empty while the sensor works.
    static QString onboardingText(State state, const QString& guide);
    // The General tab's requirement card.
    static QString requirementText(State state, const QString& guide);
};
