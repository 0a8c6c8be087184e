/*
 * Paints a circle that fills a fixed 6 by 6 square; setting the colour it already has causes no
 * repaint.
 */
#include "ui/controls/HookStatusDot.h"

#include <QPainter>

HookStatusDot::HookStatusDot(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(6, 6);
}

void HookStatusDot::setColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void HookStatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Otherwise the default pen would draw an outline around the circle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawEllipse(QRectF(rect()));
}
