/*
 * Drives a SlapController whose outer parts only record their calls. A test adjusts the settings,
 * calls build(), then feeds in slaps, lid samples or agent reactions; each of these drains the
 * posted events before it returns, so the log is complete for the next check.
 */
#include "ControllerHarness.h"

#include <QCoreApplication>

ControllerHarness::ControllerHarness()
    : defaults(home.configHome())
    , analyticsClient(std::nullopt, nullptr)
    , settings(defaults, notifications, analyticsClient)
    , parts(log, events)
{
    QObject::connect(&notifications, &Notifications::slapCountChanged, &notifications, [this] {
        ++slapCountChanges;
        log.add("slapCountChanged");
    });
}

ControllerHarness::~ControllerHarness() = default;

SlapController& ControllerHarness::build()
{
    // Moves the parts into the controller, so it can be called only once per harness. The raw
    // handles in parts, such as parts.lid, still point at the moved objects.
    controller = std::make_unique<SlapController>(settings, notifications, std::move(parts.parts), clock);
    return *controller;
}

void ControllerHarness::drain()
{
    // Each round runs what the previous one posted: a reaction, then its analytics task.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents();
}

void ControllerHarness::slap(const SlapEvent& event)
{
    controller->handleSlap(event);
    drain();
}

void ControllerHarness::lidSample(double angle, double velocity, const QString& label)
{
    parts.lid->onSample(angle, velocity, label);
    drain();
}

void ControllerHarness::agent(const AgentReaction& reaction)
{
    controller->handleAgentReaction(reaction);
    drain();
}

SlapEvent slapEvent(SlapSeverity severity, double magnitude, double intensity, std::set<std::string> sources)
{
    SlapEvent event;
    event.severity = severity;
    event.magnitude = magnitude;
    event.intensity = intensity;
    event.sources = std::move(sources);
    // Real time, although the controller itself runs on the harness's FakeClock.
    event.timestamp = std::chrono::system_clock::now();
    return event;
}
