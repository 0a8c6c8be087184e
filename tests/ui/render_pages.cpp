/*
 * Builds a fresh dashboard for each entry in a table of states, paints it into an image and saves
 * that as a PNG. Settings, files and counters are changed through a fixture first, then a
 * ContentView is built on the fixture's context, and only then is the live layout driven to the
 * wanted tab or sheet. The onboarding screens and the tray icons have loops of their own, run
 * after the table. The exit code is 0 only when the main picture of each state and those of both
 * later steps were saved.
 */
#include "DashboardFixture.h"
#include "PageFixture.h"
#include "agent/CodexHookInstaller.h"
#include "ui/controls/Logo.h"
#include "ui/pages/BonklyControlsView.h"
#include "ui/pages/VoicePackImportSheet.h"
#include "ui/window/BonklyMainLayout.h"
#include "ui/window/ContentView.h"
#include "ui/window/OnboardingView.h"
#include "ui/window/TabBar.h"
#include "ui/window/TabButton.h"
#include "ui/window/WindowLights.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <optional>

// Renders every dashboard page and state to PNG files, so anyone can look at the pages:
//   render_pages [output folder] [device pixel ratio]
// Page engineers add their states to `states` below.

namespace {

// One picture to take. `stored` runs before the view exists, `before` runs after it but still
// ahead of the view, and `prepare` runs once the view is shown; an empty function is skipped. With
// `lidSensorPresent` set, `stored` is not called, so such a state does its set-up in `before`. A
// non-empty `before` also asks for the extra whole-page picture.
struct State
{
    // Becomes the file name, so it must be unique or a later state overwrites an earlier picture.
    QString name;
    std::function<void(DashboardFixture&)> stored;
    std::function<void(BonklyMainLayout&)> prepare;
    // Settings and files made before the page is, over either fixture.
    std::function<void(SettingsStore&, const TempHome&)> before = {};
    // Over a controller that found a lid-angle sensor, instead of the engine without sensors.
    bool lidSensorPresent = false;
};

// The tab is captured by value because the returned function is called long after this one has
// returned.
std::function<void(BonklyMainLayout&)> select(AppTab tab)
{
    return [tab](BonklyMainLayout& layout) { layout.selectTab(tab); };
}

void allEffectsOn(SettingsStore& settings, const TempHome&)
{
    settings.setScreenFlashEnabled(true);
    settings.setScreenShakeEnabled(true);
    settings.setBrightnessFlashEnabled(true);
    settings.setHapticFeedbackEnabled(true);
    settings.setUsbMoanerEnabled(true);
    settings.setLidAngleSensorEnabled(true);
}

// Writes only the haptic setting; the other effects stay as the fixture starts them.
void allEffectsOff(SettingsStore& settings, const TempHome&)
{
    settings.setHapticFeedbackEnabled(false);
}

// Runs the real installer against the fixture's own home and data folders. A failure is only
// printed and the setting is still turned on, so the picture is taken either way.
void hookInstalled(SettingsStore& settings, const TempHome& home)
{
    if (const auto error = CodexHookInstaller(home.path(), home.dataHome()).install())
        std::fprintf(stderr, "install failed: %s\n", qPrintable(error->errorDescription()));
    settings.setCodexReactionsEnabled(true);
}

void customHooks(SettingsStore&, const TempHome& home)
{
    home.writeFile(QStringLiteral(".codex/config.toml"), "[hooks]\nStop = []\n");
}

// The states of the Effects and Codex pages beyond the plain tab.
void addEffectsAndCodexStates(std::vector<State>& states)
{
    states.push_back({"effects-all-on-sensor-missing", {}, select(AppTab::effects), allEffectsOn});
    states.push_back({"effects-all-off-sensor-missing", {}, select(AppTab::effects), allEffectsOff});
    states.push_back({"effects-all-on-sensor-available", {}, select(AppTab::effects), allEffectsOn, true});
    // Having no `before`, this state keeps the settings the fixture starts with and gets no
    // whole-page picture.
    states.push_back({"effects-lid-off-sensor-available", {}, select(AppTab::effects), {}, true});
    states.push_back({"codex-installed", {}, select(AppTab::codex), hookInstalled});
    states.push_back({"codex-custom-hooks", {}, select(AppTab::codex), customHooks});
}

// Stands in for a mouse pointer by sending an enter event straight to the widget. The event
// carries one point, (6, 6) in the widget, in widget, window and screen coordinates. sendEvent
// delivers before it returns, so the event can live on the stack.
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
    // Counts from 1: a count of 2 gives "take 1.wav" and "take 2.wav".
    for (int i = 1; i <= count; ++i)
        files.append(QUrl::fromLocalFile(QString("/nonexistent/my_clips/take %1.wav").arg(i)));
    view.setPendingImportURLs(files);
    view.setImportPackName(name);
    // Comes last, when the files and the name are already in place.
    view.setIsImportSheetPresented(true);
}

// The image has size times ratio pixels, while its device pixel ratio keeps the painter in widget
// coordinates: a 400 by 300 widget at ratio 2 gives 800 by 600 pixels. DrawChildren without
// DrawWindowBackground leaves out the widget's own background, so the fill colour shows wherever
// nothing else paints.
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
    // The macro has to expand to a string literal, since it is joined to the path at compile time.
    const QString chosenEntry =
        QStringLiteral(BONKLY_TEST_FIXTURES "/workspace/data-home/applications/org.example.Editor.desktop");
    states.push_back({"actions-close-all-apps",
                      [](DashboardFixture& fixture) {
                          fixture.settings().setLightSlapAction({SlapActionKind::closeAllAppsDangerous, {}, {}});
                      },
                      showActions});
    states.push_back({"actions-open-application",
                      [chosenEntry](DashboardFixture& fixture) {
                          // One picture shows the action both ways: light has no application
                          // chosen yet, medium has one.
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

// The onboarding screen and the General tab's requirement card for each state of the motion sensor: not
// tried yet (before any slap and after two), none, one that may not be read, and one that works.
int renderOnboarding(const QString& folder, qreal ratio)
{
    using Sensor = std::optional<FakeHidrawTree::Node>;
    struct SensorState
    {
        QString name;
        qint64 slaps;
        // Decides whether the controller is started, which is the only difference between the
        // "0of3" and "no-sensor" rows.
        bool sensorTried;
        Sensor sensor;
    };
    const SensorState sensorStates[] = {
        {"0of3", 0, false, std::nullopt},
        {"2of3", 2, false, std::nullopt},
        {"no-sensor", 0, true, std::nullopt},
        {"sensor-unreadable", 0, true, FakeHidrawTree::Node::socket},
        {"sensor-readable", 0, true, FakeHidrawTree::Node::fifo},
    };
    const auto onboarded = [](IniUserDefaults& defaults) {
        defaults.setBool(QStringLiteral("onboardingComplete"), true);
    };
    int failures = 0;
    for (const SensorState& state : sensorStates) {
        for (const bool general : {false, true}) {
            // The General tab is drawn only for tried sensors, so the five rows give five
            // onboarding pictures and three general ones.
            if (general && !state.sensorTried)
                continue;
            // The empty function leaves the onboarding flag unset, which is what brings up the
            // onboarding screen.
            DashboardFixture fixture(general ? onboarded : std::function<void(IniUserDefaults&)>(), state.sensor);
            fixture.context().sensorGuide = QStringLiteral("/usr/share/doc/bonkly/README.md");
            if (state.sensorTried)
                fixture.context().controller.start();
            // Declared after the fixture, so it is destroyed before the context it was built on.
            ContentView content(fixture.context());
            // Lets show() lay out and polish the widgets without putting a window on the screen.
            content.setAttribute(Qt::WA_DontShowOnScreen);
            content.show();
            // Added to the stored total after the view is shown, so the slaps reach a page that is
            // already up; the event pass below delivers queued updates.
            fixture.settings().setTotalSlapCount(fixture.settings().totalSlapCount() + state.slaps);
            QCoreApplication::processEvents();
            const QString path = folder + (general ? "/general-" : "/onboarding-") + state.name + ".png";
            // The requirement card is the last of the General tab: draw the whole page.
            QWidget* shown = general ? static_cast<QWidget*>(content.findChild<BonklyControlsView*>()) : &content;
            // A page that is not found counts as a failure, like a picture that cannot be saved,
            // and the loop goes on.
            if (!shown || !render(*shown, ratio).save(path))
                ++failures;
            std::printf("%s\n", qPrintable(path));
        }
    }
    return failures == 0 ? 0 : 1;
}

// The tray icon at the sizes trays use, plain and with badges, on a light and a dark panel: one sheet at
// its real size and one magnified eight times, pixel for pixel.
int renderTrayIcons(const QString& folder)
{
    const std::optional<qint64> counts[] = {std::nullopt, 0, 7, 999, 1234, 12345, 999999, 1234567};
    const int sizes[] = {16, 22, 24, 32};
    const QColor panels[] = {QColor(0xf2, 0xf2, 0xf2), QColor(0x2b, 0x2b, 0x2b)};
    const int cell = 40;
    // Eight counts make 8 columns, and four sizes on two panels make 8 rows, so with 40-pixel
    // cells the sheet is 320 by 320.
    QImage sheet(cell * int(std::size(counts)), cell * int(std::size(sizes) * std::size(panels)), QImage::Format_RGB32);
    QPainter painter(&sheet);
    int row = 0;
    for (const QColor& panel : panels) {
        for (const int pixels : sizes) {
            for (int column = 0; column < int(std::size(counts)); ++column) {
                const QRect area(column * cell, row * cell, cell, cell);
                painter.fillRect(area, panel);
                // In the first cell QRect::center() is 19, so a 32-pixel icon covers 3 to 34 and
                // stays inside the 40 pixels.
                const QRect icon(area.center() - QPoint(pixels / 2, pixels / 2), QSize(pixels, pixels));
                Logo::trayIcon(counts[column]).paint(&painter, icon);
            }
            ++row;
        }
    }
    // Painting has to be over before the sheet is saved and scaled.
    painter.end();
    const QString path = folder + "/tray-icons.png";
    const QString magnified = folder + "/tray-icons-x8.png";
    // scaled() does not smooth by default, so each pixel becomes an 8 by 8 block and the sheet
    // grows to 2560 by 2560.
    const bool saved = sheet.save(path) && sheet.scaled(sheet.size() * 8).save(magnified);
    std::printf("%s\n%s\n", qPrintable(path), qPrintable(magnified));
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Only a default, so a platform chosen in the environment wins. It must be set before
    // QApplication is constructed, which is when Qt picks the platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("dashboard-pages");
    const qreal ratio = argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 1.0;
    QDir().mkpath(folder);

    std::vector<State> states;
    for (const AppTab tab : allCases<AppTab>) {
        // Two pictures for each tab: "-active" with 1234 slaps and "-paused" with none.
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
    addEffectsAndCodexStates(states);

    int written = 0;
    const auto onboarded = [](IniUserDefaults& defaults) {
        defaults.setBool(QStringLiteral("onboardingComplete"), true);
    };
    for (const State& state : states) {
        // One of the two is filled for each state. Both are declared outside the branches so that
        // the owner of `context` outlives the ContentView below.
        std::unique_ptr<DashboardFixture> fixture;
        std::unique_ptr<PageFixture> lidFixture;
        DashboardContext* context = nullptr;
        if (state.lidSensorPresent) {
            PageFixture::Options options;
            options.lidSensor = PageFixture::LidSensor::present;
            options.stored = onboarded;
            // The ContentView built below is the one drawn, so the fixture is not asked to show
            // its own.
            options.showView = false;
            lidFixture = std::make_unique<PageFixture>(options);
            if (state.before)
                state.before(*lidFixture->settings, lidFixture->home);
            context = lidFixture->context.get();
        } else {
            fixture = std::make_unique<DashboardFixture>(onboarded);
            if (state.stored)
                state.stored(*fixture);
            if (state.before)
                state.before(fixture->settings(), fixture->home());
            context = &fixture->context();
        }
        ContentView content(*context);
        content.setAttribute(Qt::WA_DontShowOnScreen);
        content.show();
        if (BonklyMainLayout* layout = content.mainLayout(); layout && state.prepare)
            state.prepare(*layout);
        // Let the tab bar's slide finish before the picture is taken.
        while (content.mainLayout() && content.mainLayout()->tabBar()->isAnimating())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Handles what is still queued after the slide, and is the only pass when nothing was
        // animating.
        QCoreApplication::processEvents();
        const QString path = folder + "/" + state.name + ".png";
        // Only this save is counted for the exit code; the whole-page, sheet and alert pictures
        // are extras.
        if (render(content, ratio).save(path))
            ++written;
        std::printf("%s\n", qPrintable(path));
        // A page taller than the window is also drawn whole, as scrolling shows it.
        if (state.before) {
            const QString whole = folder + "/" + state.name + "-whole-page.png";
            if (auto* view = content.findChild<BonklyControlsView*>())
                render(*view, ratio).save(whole);
            std::printf("%s\n", qPrintable(whole));
        }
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
    // Both steps run whatever happened before them, so one failure does not keep the other
    // pictures from being made.
    const int onboardingFailures = renderOnboarding(folder, ratio);
    const int trayFailures = renderTrayIcons(folder);
    return written == int(states.size()) && onboardingFailures == 0 && trayFailures == 0 ? 0 : 1;
}
