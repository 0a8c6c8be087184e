#include "platform/overlay/ShakeOverlayWindow.h"

#include <QPainter>

ShakeOverlayWindow::ShakeOverlayWindow(const QRect& screenGeometry, QPixmap photograph)
    : OverlayWindow(screenGeometry)
    , m_photograph(std::move(photograph))
{}

void ShakeOverlayWindow::setImageOffset(double dx, double dy)
{
    m_imageOffset = QPointF(dx, -dy);
    update();
}

void ShakeOverlayWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaled on each axis to the window, as a photograph of a high-density screen is larger in pixels.
    painter.drawPixmap(QRectF(m_imageOffset, QSizeF(size())), m_photograph, QRectF(m_photograph.rect()));
}
