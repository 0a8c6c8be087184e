#include "DashboardFixture.h"
#include "ui/BonklyControlsView.h"
#include "ui/BonklyMainLayout.h"
#include "ui/ContentView.h"
#include "ui/OnboardingView.h"
#include "ui/TabBar.h"
#include "ui/TabButton.h"
#include "ui/VoicePackImportSheet.h"
#include "ui/WindowLights.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QTextStream>
#include <cstdio>
#include <functional>

// Renders every dashboard page and state to PNG files, so anyone can look at the pages:
//   render_pages [output folder] [device pixel ratio]
// Page engineers add their states to `states` below.

namespace {

struct State
{
    QString name;
    std::function<void(DashboardFixture&)> stored;
    std::function<void(BonklyMainLayout&)> prepare;
};

void hoverLights(BonklyMainLayout& layout)
{
    WindowLights* lights = layout.windowLights();
    QEnterEvent enter(
        QPointF(6, 6), lights->mapTo(lights->window(), QPointF(6, 6)), lights->mapToGlobal(QPointF(6, 6)));
    QCoreApplication::sendEvent(lights, &enter);
}

// The Audio tab with its import sheet open over files that were never written, so importing them fails.
void chooseFiles(BonklyMainLayout& layout, int count, const QString& name)
{
    layout.selectTab(AppTab::audio);
    BonklyControlsView& view = *layout.controlsView();
    QList<QUrl> files;
    for (int i = 1; i <= count; ++i)
        files.append(QUrl::fromLocalFile(QString("/nonexistent/my_clips/take %1.wav").arg(i)));
    view.setPendingImportURLs(files);
    view.setImportPackName(name);
    view.setIsImportSheetPresented(true);
}

QImage render(QWidget& widget, qreal ratio)
{
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(0x7f, 0x86, 0x90));
    QPainter painter(&image);
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void showActions(BonklyMainLayout& layout)
{
    layout.selectTab(AppTab::actions);
}

void addActionsStates(std::vector<State>& states)
{
    const QString chosenEntry =
        QStringLiteral(BONKLY_TEST_FIXTURES "/workspace/data-home/applications/org.example.Editor.desktop");
    states.push_back({"actions-close-all-apps",
                      [](DashboardFixture& fixture) {
                          fixture.settings().setLightSlapAction({SlapActionKind::closeAllAppsDangerous, {}, {}});
                      },
                      showActions});
    states.push_back({"actions-open-application",
                      [chosenEntry](DashboardFixture& fixture) {
                          fixture.settings().setLightSlapAction({SlapActionKind::openApplication, {}, {}});
                          fixture.settings().setMediumSlapAction({SlapActionKind::openApplication, chosenEntry, {}});
                      },
                      showActions});
    states.push_back({"actions-open-web-page",
                      [](DashboardFixture& fixture) {
                          fixture.settings().setLightSlapAction({SlapActionKind::openWebsite, {}, {}});
                          fixture.settings().setHardSlapAction(
                              {SlapActionKind::openWebsite, {}, QStringLiteral("https://example.org/welcome")});
                      },
                      showActions});
}

// The onboarding screen: before any slap, after two, and without a motion sensor (the fixture has none).
int renderOnboarding(const QString& folder, qreal ratio)
{
    struct OnboardingState
    {
        QString name;
        qint64 slaps;
        bool sensorTried;
    };
    const OnboardingState onboardingStates[] = {
        {"onboarding-0of3", 0, false}, {"onboarding-2of3", 2, false}, {"onboarding-no-sensor", 0, true}};
    int written = 0;
    for (const OnboardingState& state : onboardingStates) {
        DashboardFixture fixture;
        if (state.sensorTried)
            fixture.context().controller.start();
        ContentView content(fixture.context());
        content.setAttribute(Qt::WA_DontShowOnScreen);
        content.show();
        fixture.settings().setTotalSlapCount(fixture.settings().totalSlapCount() + state.slaps);
        QCoreApplication::processEvents();
        const QString path = folder + "/" + state.name + ".png";
        if (render(content, ratio).save(path))
            ++written;
        std::printf("%s\n", qPrintable(path));
    }
    return written == int(std::size(onboardingStates)) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("dashboard-pages");
    const qreal ratio = argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 1.0;
    QDir().mkpath(folder);

    std::vector<State> states;
    for (const AppTab tab : allCases<AppTab>) {
        for (const bool enabled : {true, false}) {
            states.push_back({rawValue(tab).toLower() + (enabled ? "-active" : "-paused"),
                              [enabled](DashboardFixture& fixture) {
                                  fixture.settings().setIsEnabled(enabled);
                                  fixture.settings().setTotalSlapCount(enabled ? 1234 : 0);
                              },
                              [tab](BonklyMainLayout& layout) { layout.selectTab(tab); }});
        }
    }
    states.push_back({"general-lights-hovered", {}, hoverLights});
    addActionsStates(states);
    states.push_back(
        {"audio-import-one-file", {}, [](BonklyMainLayout& layout) { chooseFiles(layout, 1, "My Clips"); }});
    states.push_back(
        {"audio-import-many-files-blank-name", {}, [](BonklyMainLayout& layout) { chooseFiles(layout, 12, "  "); }});
    states.push_back({"audio-import-failed", {}, [](BonklyMainLayout& layout) {
                          chooseFiles(layout, 2, "My Clips");
                          layout.controlsView()->importSheet()->importVoicePack();
                      }});

    int written = 0;
    for (const State& state : states) {
        DashboardFixture fixture(
            [](IniUserDefaults& defaults) { defaults.setBool(QStringLiteral("onboardingComplete"), true); });
        if (state.stored)
            state.stored(fixture);
        ContentView content(fixture.context());
        content.setAttribute(Qt::WA_DontShowOnScreen);
        content.show();
        if (BonklyMainLayout* layout = content.mainLayout(); layout && state.prepare)
            state.prepare(*layout);
        // Let the tab bar's slide finish before the picture is taken.
        while (content.mainLayout() && content.mainLayout()->tabBar()->isAnimating())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        const QString path = folder + "/" + state.name + ".png";
        if (render(content, ratio).save(path))
            ++written;
        std::printf("%s\n", qPrintable(path));
        // The sheet and the alert are windows of their own.
        if (BonklyControlsView* view = content.mainLayout() ? content.mainLayout()->controlsView() : nullptr) {
            const std::pair<QWidget*, const char*> windows[] = {{view->importSheet(), "-sheet"},
                                                                {view->importAlert(), "-alert"}};
            for (const auto& [window, suffix] : windows) {
                if (window && window->isVisible())
                    render(*window, ratio).save(folder + "/" + state.name + suffix + ".png");
            }
        }
    }
    const int onboardingFailures = renderOnboarding(folder, ratio);
    return written == int(states.size()) && onboardingFailures == 0 ? 0 : 1;
}
