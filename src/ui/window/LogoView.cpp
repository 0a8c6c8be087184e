/*
 * Paints the logo pixmap through a rounded clip and strokes a thin outline over its edge, both
 * filling a widget of fixed size.
 */
#include "ui/window/LogoView.h"

#include "ui/controls/Logo.h"
#include "ui/controls/Theme.h"

#include <QPainter>
#include <QPainterPath>

LogoView::LogoView(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(60, 60);
    setAccessibleName(QStringLiteral("Bonkly"));
}

void LogoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), Theme::cornerRadius, Theme::cornerRadius);
    painter.setClipPath(clip);
    // The empty source rectangle stands for the whole pixmap.
    painter.drawPixmap(QRectF(rect()), Logo::pixmap(width(), devicePixelRatioF()), QRectF());
    painter.setClipping(false);
    painter.setPen(QPen(Theme::cardBorder(), 0.8));
    // Inset by half the 0.8 pen, so the whole stroke stays inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), Theme::cornerRadius, Theme::cornerRadius);
}
