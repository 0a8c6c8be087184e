/*
 * Draws a horizontal slider and turns mouse and key input into signals without applying it. The
 * picture follows only when setFraction is called, so whoever receives dragged or stepRequested
 * has to call it for the knob to move. The fraction is kept twice: as given in m_fraction, for
 * painting, and as whole percent in the base class's value.
 */
#include "ui/controls/SliderTrack.h"

#include "ui/controls/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

SliderTrack::SliderTrack(QWidget* parent)
    : QAbstractSlider(parent)
{
    setOrientation(Qt::Horizontal);
    // The base value counts whole percent; Qt's default range would end at 99.
    setRange(0, 100);
    // Reached with Tab; a click leaves no focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(trackHeight);
}

QSize SliderTrack::sizeHint() const
{
    return {200, trackHeight};
}

QSize SliderTrack::minimumSizeHint() const
{
    // Two knob widths leave the knob 14 pixels of travel at the narrowest.
    return {int(knobDiameter) * 2, trackHeight};
}

void SliderTrack::setFraction(double fraction)
{
    m_fraction = fraction;
    // Without the blocker, showing a fraction would emit valueChanged as if the slider had been
    // moved.
    const QSignalBlocker blocker(this);
    // Only the base value is clamped and cut to whole percent, 0.756 giving 75; NaN and infinity
    // give 0, as NaN has no int conversion.
    setValue(std::isfinite(fraction) ? int(std::clamp(fraction, 0.0, 1.0) * 100) : 0);
    update();
}

QRectF SliderTrack::knobRect() const
{
    // The left edge travels the width less one knob, so the knob stays inside at both ends: 214
    // pixels wide, a fraction of 0.5 puts it at 100.
    const qreal x = m_fraction * (width() - knobDiameter);
    return {x, (height() - knobDiameter) / 2, knobDiameter, knobDiameter};
}

qreal SliderTrack::fillWidth() const
{
    return std::max(0.0, m_fraction * width());
}

void SliderTrack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const qreal grooveTop = (height() - grooveHeight) / 2;
    QPainterPath groove;
    groove.addRoundedRect(QRectF(0, grooveTop, width(), grooveHeight), grooveHeight / 2, grooveHeight / 2);
    painter.fillPath(groove, Theme::controlFill());
    const qreal fill = fillWidth();
    if (fill > 0) {
        QPainterPath fillPath;
        // A fill narrower than the groove's height needs a smaller radius: one 2 pixels wide is
        // rounded by 1.
        const qreal radius = std::min(grooveHeight / 2, fill / 2);
        fillPath.addRoundedRect(QRectF(0, grooveTop, fill, grooveHeight), radius, radius);
        painter.fillPath(fillPath, Theme::accent());
    }
    const QRectF knob = knobRect();
    painter.setBrush(Qt::white);
    painter.setPen(QPen(hasFocus() ? Theme::accent() : Theme::cardBorder(), hasFocus() ? 1.5 : 0.8));
    painter.drawEllipse(knob.adjusted(0.4, 0.4, -0.4, -0.4));
}

void SliderTrack::mousePressEvent(QMouseEvent* event)
{
    // A press beside the knob is passed on to the parent widget and starts no drag.
    if (event->button() != Qt::LeftButton || !knobRect().contains(event->position())) {
        event->ignore();
        return;
    }
    m_isDragging = true;
    emit dragged(event->position().x());
}

void SliderTrack::mouseMoveEvent(QMouseEvent* event)
{
    if (m_isDragging)
        emit dragged(event->position().x());
}

void SliderTrack::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_isDragging = false;
}

void SliderTrack::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        emit stepRequested(-0.01);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        emit stepRequested(0.01);
        break;
    case Qt::Key_PageDown:
        emit stepRequested(-0.1);
        break;
    case Qt::Key_PageUp:
        emit stepRequested(0.1);
        break;
    case Qt::Key_Home:
        // Being larger than the whole range, a step of 2 leads past the end from any fraction
        // between 0 and 1; the receiver has to limit the sum.
        emit stepRequested(-2);
        break;
    case Qt::Key_End:
        emit stepRequested(2);
        break;
    default:
        // Goes past QAbstractSlider's own key handling, which could change the value directly.
        QWidget::keyPressEvent(event);
    }
}

void SliderTrack::wheelEvent(QWheelEvent* event)
{
    // The page scrolls; a wheel passing over a slider must not change a setting.
    event->ignore();
}
