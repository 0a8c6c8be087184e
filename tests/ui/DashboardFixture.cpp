/*
 * Assembles the settings store, engine and dashboard context over one temporary HOME, bottom up,
 * because the engine is given the store and the context is built from both.
 */
#include "DashboardFixture.h"

#include "analytics/AnalyticsLite.h"
#include "app/DesktopApplicationChooser.h"
#include "app/MachineEngineFactory.h"

DashboardFixture::DashboardFixture(const std::function<void(IniUserDefaults&)>& stored,
                                   std::optional<FakeHidrawTree::Node> motionSensor)
{
    if (stored)
        m_program.store(stored);
    m_defaults = std::make_unique<IniUserDefaults>(home().configHome());
    m_settings = std::make_unique<SettingsStore>(*m_defaults, m_notifications, AnalyticsLite::shared());
    MachineEngineFactory::Roots roots = m_program.roots();
    if (motionSensor) {
        m_tree.addDevice(
            "hidraw0", FakeHidrawTree::appleVendorID, 0x8104, FakeHidrawTree::motionSensorDescriptor, *motionSensor);
        // Only sysfs and dev move to the fake tree; the remaining roots stay those of the
        // temporary program.
        roots.sysfs = m_tree.sysfsRoot();
        roots.dev = m_tree.devRoot();
    }
    m_engine = MachineEngineFactory(m_program.environment(), roots)(*m_settings, m_notifications);
    m_context = std::make_unique<DashboardContext>(DashboardContext{
        *m_settings,
        *m_engine.controller,
        m_notifications,
        {home().path(), home().dataHome(), 0},
        {.applicationChooser = std::make_shared<DesktopApplicationChooser>(), .audioPlayer = m_engine.audioPlayer}});
}

// Members are destroyed in reverse order of declaration, so the context goes before the engine,
// and the engine before the store it was given.
DashboardFixture::~DashboardFixture() = default;
