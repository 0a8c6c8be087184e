#pragma once

#include "RecordingParts.h"
#include "analytics/AnalyticsLite.h"
#include "engine/controller/SlapController.h"
#include "engine/settings/Notifications.h"
#include "engine/settings/SettingsStore.h"
#include "platform/defaults/IniUserDefaults.h"
#include "platform/hid/HidService.h"
#include "platform/hid/MachineModelSource.h"
#include "support/DiagnosticsCapture.h"
#include "support/FakeClock.h"
#include "support/FakeHidrawTree.h"
#include "support/TempHome.h"
#include "ui/pages/BonklyControlsView.h"
#include "ui/pages/DashboardContext.h"

#include <QtGlobal>
#include <functional>
#include <memory>

class FakeLidSensor;

// One dashboard page over the real settings store in a temporary HOME and a controller whose lid-angle
// reader probes fixture devices: a lid-angle sensor answering feature reports, or an empty hidraw tree. The
// controller's other parts only record. The controls view, unless left out, is shown on the offscreen screen.
class PageFixture
{
public:
    enum class LidSensor
    {
        present,
        missing
    };

    struct Options
    {
        AppTab tab = AppTab::effects;
        LidSensor lidSensor = LidSensor::missing;
        // Written to the user defaults before the store reads them.
        std::function<void(IniUserDefaults&)> stored;
        quint16 reactionServerPort = 0;
        // Whether to make and show a controls view over the context.
        bool showView = true;
    };

    explicit PageFixture(Options options);
    ~PageFixture();

    template <class Page> Page& page() { return *static_cast<Page*>(view->page(view->activeTab())); }
    FakeLidSensor& lidSensor() { return *m_fakeLid; }

    TempHome home;
    DiagnosticsCapture diagnostics;
    std::unique_ptr<IniUserDefaults> defaults;
    Notifications notifications;
    AnalyticsLite analytics{std::nullopt, nullptr};
    std::unique_ptr<SettingsStore> settings;
    FakeClock clock{0};
    CallLog log;
    std::vector<AnalyticsEvent> events;
    std::unique_ptr<SlapController> controller;
    std::unique_ptr<DashboardContext> context;
    std::unique_ptr<BonklyControlsView> view;

private:
    class FixedModel final : public MachineModelSource
    {
    public:
        std::string modelIdentifier() const override { return "Mac14,2"; }
    };

    FakeHidrawTree m_tree;
    FixedModel m_model;
    std::unique_ptr<FakeLidSensor> m_fakeLid;
    std::unique_ptr<HidService> m_hid;
};
