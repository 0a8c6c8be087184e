#include "DashboardFixture.h"
#include "ui/BonklyControlsView.h"
#include "ui/BonklyMainLayout.h"
#include "ui/ContentView.h"
#include "ui/TabBar.h"
#include "ui/TabButton.h"
#include "ui/WindowLights.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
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

QImage render(QWidget& widget, qreal ratio)
{
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(0x7f, 0x86, 0x90));
    QPainter painter(&image);
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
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
    }
    return written == int(states.size()) ? 0 : 1;
}
