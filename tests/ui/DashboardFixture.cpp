#include "DashboardFixture.h"

#include "analytics/AnalyticsLite.h"
#include "app/MachineEngineFactory.h"

#include <QDir>

DashboardFixture::DashboardFixture(const std::function<void(IniUserDefaults&)>& stored,
                                   std::optional<FakeHidrawTree::Node> motionSensor)
{
    for (const char* folder : {"root/sys", "root/dev", "root/proc"})
        QDir(m_home.path()).mkpath(QString::fromLatin1(folder));
    if (stored) {
        IniUserDefaults defaults(m_home.configHome());
        stored(defaults);
    }
    m_defaults = std::make_unique<IniUserDefaults>(m_home.configHome());
    m_settings = std::make_unique<SettingsStore>(*m_defaults, m_notifications, AnalyticsLite::shared());
    const AppDelegate::Environment environment{m_home.path(),
                                               m_home.configHome(),
                                               m_home.dataHome(),
                                               QStringLiteral("/opt/bonkly/bin/bonkly"),
                                               "/nonexistent",
                                               0};
    const std::filesystem::path root = (m_home.path() + "/root").toStdString();
    if (motionSensor)
        m_tree.addDevice(
            "hidraw0", FakeHidrawTree::appleVendorID, 0x8104, FakeHidrawTree::motionSensorDescriptor, *motionSensor);
    const MachineEngineFactory::Roots roots{motionSensor ? m_tree.sysfsRoot() : root / "sys",
                                            motionSensor ? m_tree.devRoot() : root / "dev",
                                            root / "proc",
                                            MachineEngineFactory::resourceFolder(QStringLiteral("/nonexistent"))};
    m_engine = MachineEngineFactory(environment, roots)(*m_settings, m_notifications);
    m_context = std::make_unique<DashboardContext>(DashboardContext{*m_settings,
                                                                    *m_engine.controller,
                                                                    m_notifications,
                                                                    {m_home.path(), m_home.dataHome(), 0},
                                                                    {.audioPlayer = m_engine.audioPlayer}});
}

DashboardFixture::~DashboardFixture() = default;
