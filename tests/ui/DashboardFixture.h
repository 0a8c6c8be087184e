#pragma once

#include "app/AppDelegate.h"
#include "engine/settings/Notifications.h"
#include "engine/settings/SettingsStore.h"
#include "platform/defaults/IniUserDefaults.h"
#include "support/FakeHidrawTree.h"
#include "support/ProgramHome.h"
#include "ui/pages/DashboardContext.h"

#include <functional>
#include <memory>
#include <optional>

// The real settings store and engine in a temporary HOME without sensors (or with only a motion sensor),
// and a dashboard context over them: what the dashboard's views are built from in the program.
class DashboardFixture
{
public:
    // `stored` writes user defaults before the store reads them.
    // `motionSensor` puts the motion sensor in the machine with that kind of node.
    explicit DashboardFixture(const std::function<void(IniUserDefaults&)>& stored = {},
                              std::optional<FakeHidrawTree::Node> motionSensor = std::nullopt);
    ~DashboardFixture();

    SettingsStore& settings() { return *m_settings; }
    Notifications& notifications() { return m_notifications; }
    DashboardContext& context() { return *m_context; }
    const TempHome& home() const { return m_program.home(); }

private:
    ProgramHome m_program;
    FakeHidrawTree m_tree;
    Notifications m_notifications;
    std::unique_ptr<IniUserDefaults> m_defaults;
    std::unique_ptr<SettingsStore> m_settings;
    AppDelegate::Engine m_engine;
    std::unique_ptr<DashboardContext> m_context;
};
