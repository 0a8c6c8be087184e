/*
 * Paints three window lights by hand and lays one invisible button over the first, so that only
 * the red light takes clicks. Enter and leave events feed a single hover flag, and a change of
 * that flag requests the repaint that adds or removes the cross. All positions derive from the
 * same diameter and spacing, so the painted circles, the button and the fixed widget size stay in
 * step.
 */
#include "ui/OnboardingWindowLights.h"

#include "ui/Symbols.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr qreal diameter = 12;
constexpr qreal spacing = 8;
// Room below the circles for their shadow.
constexpr qreal shadowRoom = 2;

QColor redLight()
{
    return QColor::fromRgbF(1.0, 0.34, 0.36);
}

QColor yellowLight()
{
    return QColor::fromRgbF(1.0, 0.76, 0.2);
}

QColor greenLight()
{
    return QColor::fromRgbF(0.36, 0.82, 0.24);
}

QColor closeCross()
{
    return QColor::fromRgbF(0.42, 0.05, 0.06, 0.8);
}

// Centres are one diameter plus one gap apart: x is 6, 26 and 46 for indexes 0, 1 and 2, and y is
// 6 for each.
QPointF centreOf(int index)
{
    return {diameter / 2 + index * (diameter + spacing), diameter / 2};
}

} // namespace

OnboardingWindowLights::OnboardingWindowLights(QWidget* parent)
    : QWidget(parent)
    , m_closeLight(new QPushButton(this))
{
    // Three circles and two gaps make 52 wide; the shadow room makes the height 14.
    setFixedSize(qCeil(3 * diameter + 2 * spacing), qCeil(diameter + shadowRoom));
    setAttribute(Qt::WA_Hover);
    m_closeLight->setAccessibleName(QStringLiteral("Close"));
    m_closeLight->setFlat(true);
    m_closeLight->setFocusPolicy(Qt::NoFocus);
    m_closeLight->setCursor(Qt::ArrowCursor);
    // The button lies above this widget's own painting, so it must draw nothing itself or it would
    // hide the red circle.
    m_closeLight->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_closeLight->setGeometry(0, 0, int(diameter), int(diameter));
    connect(m_closeLight, &QPushButton::clicked, this, [] { closeWindow(); });
}

void OnboardingWindowLights::closeWindow()
{
    if (QWidget* window = QApplication::activeWindow())
        window->close();
}

void OnboardingWindowLights::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    trafficLightCircle(painter, centreOf(0), redLight());
    trafficLightCircle(painter, centreOf(1), yellowLight());
    trafficLightCircle(painter, centreOf(2), greenLight());
    if (!m_isHoveringTrafficLights)
        return;
    const qreal size = Symbols::sizeForFont(6);
    const QPixmap cross = Symbols::pixmap(QStringLiteral("xmark"), size, closeCross(), devicePixelRatioF());
    painter.drawPixmap(QPointF(centreOf(0).x() - size / 2, centreOf(0).y() - size / 2), cross);
}

// Paints from back to front: shadow, disc, rim. The shadow reaches 1 + 6.5 below the centre, so it
// ends at 13.5, inside the 14 high widget. The rim's 0.5 pen is centred on radius 5.75, which
// keeps its outer edge on the disc's edge at 6.
void OnboardingWindowLights::trafficLightCircle(QPainter& painter, const QPointF& centre, const QColor& colour) const
{
    const qreal radius = diameter / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.12));
    painter.drawEllipse(centre + QPointF(0, 1), radius + 0.5, radius + 0.5);
    painter.setBrush(colour);
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.16), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius - 0.25, radius - 0.25);
}

// Moving on to the close button, a child, does not count as leaving this widget, so the cross
// stays while the red light is pointed at.
void OnboardingWindowLights::enterEvent(QEnterEvent*)
{
    setHovering(true);
}

void OnboardingWindowLights::leaveEvent(QEvent*)
{
    setHovering(false);
}

void OnboardingWindowLights::setHovering(bool hovering)
{
    if (hovering == m_isHoveringTrafficLights)
        return;
    m_isHoveringTrafficLights = hovering;
    update();
}
