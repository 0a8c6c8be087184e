#pragma once

#include "RecordingParts.h"
#include "analytics/AnalyticsLite.h"
#include "engine/controller/SlapController.h"
#include "engine/settings/Notifications.h"
#include "engine/settings/SettingsStore.h"
#include "platform/defaults/IniUserDefaults.h"
#include "support/DiagnosticsCapture.h"
#include "support/FakeClock.h"
#include "support/TempHome.h"

#include <memory>

// A controller over the real settings store (in a temporary HOME), the real detector and catalogue, and
// recording parts; virtual time. Adjust `settings` before build() for what construction reads.
class ControllerHarness
{
public:
    ControllerHarness();
    ~ControllerHarness();

    SlapController& build();
    // Runs everything posted to the main loop, including what the posted work posts in turn.
    void drain();
    // Calls handleSlap() as the detector would and lets the reaction run.
    void slap(const SlapEvent& event);
    void lidSample(double angle, double velocity, const QString& label = QStringLiteral("Lid mostly open"));
    void agent(const AgentReaction& reaction);
    // Lines written by the controller, without the prefix.
    std::vector<std::string> lines() const { return capture.lines(); }

    TempHome home;
    DiagnosticsCapture capture;
    IniUserDefaults defaults;
    Notifications notifications;
    AnalyticsLite analyticsClient;
    SettingsStore settings;
    FakeClock clock;
    CallLog log;
    std::vector<AnalyticsEvent> events;
    RecordingParts parts;
    int slapCountChanges = 0;
    std::unique_ptr<SlapController> controller;
};

// A detector's event; the sources are kept in order by the set.
SlapEvent slapEvent(SlapSeverity severity,
                    double magnitude = 0.5,
                    double intensity = 0.5,
                    std::set<std::string> sources = {"impact"});
