/*
 * Draws the red light with the shared circle painter and, when told to, a cross on top. The cross
 * state comes in through setShowsCross, not from this button's own hover.
 */
#include "ui/window/CloseLight.h"

#include "ui/controls/Symbols.h"
#include "ui/controls/Theme.h"
#include "ui/window/BonklyMainLayout.h"

#include <QPainter>

CloseLight::CloseLight(QWidget* parent)
    : QAbstractButton(parent)
{
    setAccessibleName(QStringLiteral("Close"));
    setFocusPolicy(Qt::NoFocus);
    // The two extra units of height hold the shadow, which reaches 13.5 below the top.
    setFixedSize(int(BonklyMainLayout::trafficLightDiameter), int(BonklyMainLayout::trafficLightDiameter) + 2);
}

void CloseLight::setShowsCross(bool showsCross)
{
    if (showsCross == m_showsCross)
        return;
    m_showsCross = showsCross;
    update();
}

void CloseLight::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const qreal diameter = BonklyMainLayout::trafficLightDiameter;
    const QRectF circle(0, 0, diameter, diameter);
    BonklyMainLayout::trafficLightCircle(painter, circle, Theme::redLight());
    if (!m_showsCross)
        return;
    const qreal size = Symbols::sizeForFont(6);
    // Centred on the circle at (6, 6), not on the taller widget.
    painter.drawPixmap(circle.center() - QPointF(size / 2, size / 2),
                       Symbols::pixmap(QStringLiteral("xmark"), size, Theme::closeCross(), devicePixelRatioF()));
}
