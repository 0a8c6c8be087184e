/*
 * Groups a real close button with two lights that are only painted. Hover is tracked on the whole
 * group and handed to the close button, which shows the cross.
 */
#include "ui/window/WindowLights.h"

#include "ui/controls/Theme.h"
#include "ui/window/BonklyMainLayout.h"
#include "ui/window/CloseLight.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr qreal spacing = 8;

} // namespace

WindowLights::WindowLights(QWidget* parent)
    : QWidget(parent)
    , m_close(new CloseLight(this))
{
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());
    m_close->move(0, 0);
    // The red light is a child button with its own click; presses beside it reach mousePressEvent.
    connect(m_close, &QAbstractButton::clicked, this, [] { BonklyMainLayout::closeWindow(); });
}

QSize WindowLights::sizeHint() const
{
    const qreal diameter = BonklyMainLayout::trafficLightDiameter;
    // Two spare rows below hold the lights' shadow.
    return {int(3 * diameter + 2 * spacing), int(diameter) + 2};
}

QRectF WindowLights::lightRect(int index) const
{
    const qreal diameter = BonklyMainLayout::trafficLightDiameter;
    // The third light starts at 2 * (diameter + 8) and ends at 3 * diameter + 16, the width
    // sizeHint gives.
    return {index * (diameter + spacing), 0, diameter, diameter};
}

void WindowLights::setHovering(bool isHovering)
{
    if (isHovering == m_isHovering)
        return;
    m_isHovering = isHovering;
    // The cast holds because the constructor always creates a CloseLight.
    static_cast<CloseLight*>(m_close)->setShowsCross(isHovering);
}

void WindowLights::enterEvent(QEnterEvent*)
{
    setHovering(true);
}

// Moving onto the close button is no leave, since it is a child of this widget.
void WindowLights::leaveEvent(QEvent*)
{
    setHovering(false);
}

void WindowLights::mousePressEvent(QMouseEvent* event)
{
    // The yellow and green lights take the click and do nothing; a press here never moves the window.
    event->accept();
}

void WindowLights::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Index 0 is left out: the close button draws itself there.
    BonklyMainLayout::trafficLightCircle(painter, lightRect(1), Theme::yellowLight());
    BonklyMainLayout::trafficLightCircle(painter, lightRect(2), Theme::greenLight());
}
