/*
 * Turns two flags of the controller into one state, and that state into the wording for each place
 * that shows it. The unreadable case shares one text between both places, so the instructions
 * cannot drift apart; the other cases are worded separately.
 */
#include "ui/pages/SensorNotice.h"

#include "engine/controller/SlapController.h"

namespace {

QString unreadableText(const QString& guide)
{
    return QStringLiteral("The motion sensor is there, but Bonkly may not read it. Add the udev rule described in "
                          "%1, then restart Bonkly.")
        .arg(guide);
}

} // namespace

// The unreadable flag counts only after a failed start; without a failure the state is working,
// even before any attempt.
SensorNotice::State SensorNotice::state(const SlapController& controller)
{
    if (!controller.accelerometerStartFailed())
        return State::working;
    return controller.accelerometerUnreadable() ? State::unreadable : State::missing;
}

QString SensorNotice::onboardingText(State state, const QString& guide)
{
    switch (state) {
    case State::missing:
        return QStringLiteral("No motion sensor found on this computer.");
    case State::unreadable:
        return unreadableText(guide);
    case State::working:
        break;
    }
    return {};
}

QString SensorNotice::requirementText(State state, const QString& guide)
{
    switch (state) {
    case State::missing:
        return QStringLiteral("No motion sensor found on this computer. Bonkly requires an Apple Silicon MacBook "
                              "running Linux with a built-in motion sensor.");
    case State::unreadable:
        return unreadableText(guide);
    // Working leaves the switch for the general requirement below, so this text is never empty,
    // unlike the onboarding line.
    case State::working:
        break;
    }
    return QStringLiteral("Requires an Apple Silicon MacBook running Linux with a built-in motion sensor. Add the "
                          "udev rule from the README if Bonkly cannot open the sensor.");
}
