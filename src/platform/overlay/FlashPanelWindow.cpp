/*
 * Paints one white rectangle whose alpha is the clamped starting value scaled by an animation from
 * 1 to 0. Each animation step only requests a repaint, and the paint event works out the alpha for
 * that moment.
 */
#include "platform/overlay/FlashPanelWindow.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

FlashPanelWindow::FlashPanelWindow(const QRect& screenGeometry, double alpha)
    : OverlayWindow(screenGeometry)
    , m_alpha(std::clamp(alpha, 0.0, 1.0))
{
    m_fade.setStartValue(1.0);
    m_fade.setEndValue(0.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void FlashPanelWindow::fadeOut(double seconds)
{
    m_fade.setDuration(static_cast<int>(std::lround(seconds * 1000.0)));
    m_fade.start();
}

double FlashPanelWindow::paintedAlpha() const
{
    // With a starting alpha of 0.8, halfway through the linear fade gives 0.8 * 0.5 = 0.4.
    const QVariant progressLeft = m_fade.currentValue();
    return progressLeft.isValid() ? m_alpha * progressLeft.toDouble() : m_alpha;
}

void FlashPanelWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode replaces the pixels instead of blending over them, so an earlier, whiter frame
    // cannot add to this one.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), QColor::fromRgbF(1.0f, 1.0f, 1.0f, static_cast<float>(paintedAlpha())));
}
