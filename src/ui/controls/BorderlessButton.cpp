/*
 * Draws a text-only button whose fixed size follows from its font, its text and the paddings.
 * Clicks and the pressed state come from the base class; painting only reads that state.
 */
#include "ui/controls/BorderlessButton.h"

#include "ui/controls/Theme.h"

#include <QFontMetrics>
#include <QPainter>

BorderlessButton::BorderlessButton(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
    : QAbstractButton(parent)
    , m_colour(colour)
{
    setText(text);
    setFont(font);
    setAccessibleName(text);
    // Reached with Tab; a click leaves no focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BorderlessButton::sizeHint() const
{
    // Text measuring 40 by 16 gives a hint of 48 by 20.
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding);
}

void BorderlessButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the opacity applies to ring and text alike.
    if (!isEnabled())
        painter.setOpacity(0.5);
    if (hasFocus()) {
        painter.setPen(QPen(Theme::accent(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen's width so that the ring is not cut at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
    painter.setFont(font());
    painter.setPen(isDown() ? m_colour.darker(140) : m_colour);
    painter.drawText(rect(), Qt::AlignCenter, text());
}
