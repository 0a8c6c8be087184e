#include "PageFixture.h"

#include "FakeLidSensor.h"
#include "engine/controller/LidAngleReaderAdapter.h"
#include "platform/hid/HidrawService.h"

PageFixture::PageFixture(Options options)
    : m_fakeLid(std::make_unique<FakeLidSensor>())
{
    if (options.stored) {
        IniUserDefaults stored(home.configHome());
        options.stored(stored);
    }
    defaults = std::make_unique<IniUserDefaults>(home.configHome());
    settings = std::make_unique<SettingsStore>(*defaults, notifications, analytics);

    HidService* lidService = m_fakeLid.get();
    if (options.lidSensor == LidSensor::missing) {
        m_hid = std::make_unique<HidrawService>(m_tree.sysfsRoot(), m_tree.devRoot());
        lidService = m_hid.get();
    }
    RecordingParts recording(log, events);
    recording.parts.lidAngleReader = std::make_unique<LidAngleReaderAdapter>(*lidService, m_model, clock);
    controller = std::make_unique<SlapController>(*settings, notifications, std::move(recording.parts), clock);

    context = std::make_unique<DashboardContext>(DashboardContext{
        *settings, *controller, notifications, {home.path(), home.dataHome(), options.reactionServerPort}, {}});
    if (!options.showView)
        return;
    view = std::make_unique<BonklyControlsView>(*context, options.tab);
    view->resize(640, 900);
    view->show();
}

PageFixture::~PageFixture()
{
    view.reset();
    controller.reset();
}
