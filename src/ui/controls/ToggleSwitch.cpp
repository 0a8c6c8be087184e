#include "ui/controls/ToggleSwitch.h"

#include "ui/controls/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr QSize switchSize(38, 22);
constexpr qreal knobInset = 2;

} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QCheckBox(parent)
{
    // Reached with Tab; a click leaves no focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    return switchSize;
}

bool ToggleSwitch::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}

void ToggleSwitch::nextCheckState()
{
    emit flipRequested(!isChecked());
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF track =
        QRectF(QPointF(0, 0), QSizeF(switchSize)).translated(0, (height() - switchSize.height()) / 2.0);
    const qreal radius = track.height() / 2;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    painter.fillPath(trackPath, isChecked() ? Theme::accent() : Theme::switchOffTrack());
    const qreal knobDiameter = track.height() - 2 * knobInset;
    const qreal knobX = isChecked() ? track.right() - knobInset - knobDiameter : track.left() + knobInset;
    const QRectF knob(knobX, track.top() + knobInset, knobDiameter, knobDiameter);
    painter.setPen(QPen(Theme::switchKnobOutline(), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
    if (hasFocus())
        drawFocusRing(painter, track);
}

void ToggleSwitch::drawFocusRing(QPainter& painter, const QRectF& track)
{
    // The layout leaves no room around the switch, so the ring lies on the track's own edge: a dark blue
    // band with a white line inside it, which shows on the grey track and on the blue one alike.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::focusRing(), focusRingWidth));
    const qreal band = focusRingWidth / 2;
    painter.drawRoundedRect(
        track.adjusted(band, band, -band, -band), track.height() / 2 - band, track.height() / 2 - band);
    painter.setPen(QPen(Qt::white, 1));
    const qreal line = focusRingWidth + 0.5;
    painter.drawRoundedRect(
        track.adjusted(line, line, -line, -line), track.height() / 2 - line, track.height() / 2 - line);
}
