/*
 * Paints a push button by hand from a Look, the sizes and colours that the public constructor
 * fills in and the protected one takes from a subclass. sizeHint and paintEvent measure the same
 * icon, spacing and title, so the centred content fits the size asked for. Clicks, the pressed
 * state and the keyboard stay with QPushButton.
 */
#include "ui/controls/GlassButton.h"

#include "ui/controls/Symbols.h"
#include "ui/controls/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

// The values match Look's fields by position: 6 is the spacing, 12 and 13 the icon and title font
// sizes, 9 the vertical padding. Reordering the struct would reassign them.
GlassButton::GlassButton(const QString& title, const std::optional<QString>& icon, QWidget* parent)
    : GlassButton(title, icon, Look{6, 12, 13, Qt::white, 9, Theme::accent(), std::nullopt, 0}, parent)
{}

GlassButton::GlassButton(const QString& title, const std::optional<QString>& icon, Look look, QWidget* parent)
    : QPushButton(title, parent)
    , m_icon(icon)
    , m_look(std::move(look))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a click leaves no focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    // In a dialog an auto-default button can take the Return key; this one stays out of that.
    setAutoDefault(false);
}

QFont GlassButton::titleFont() const
{
    return Theme::font(m_look.titleFontSize, QFont::Medium);
}

qreal GlassButton::iconSize() const
{
    return Symbols::sizeForFont(m_look.iconFontSize);
}

QSize GlassButton::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    qreal width = metrics.horizontalAdvance(text());
    if (m_icon)
        width += iconSize() + m_look.spacing;
    const qreal height = std::max(metrics.height(), m_icon ? iconSize() : 0) + 2 * m_look.verticalPadding;
    // The 16 leaves 8 free on either side: a title of 50, an icon of 14 and a spacing of 6 give 70
    // + 16 = 86.
    return {int(std::ceil(width)) + 16, int(std::ceil(height))};
}

QSize GlassButton::minimumSizeHint() const
{
    return sizeHint();
}

void GlassButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), Theme::cornerRadius, Theme::cornerRadius);
    QColor background = m_look.background;
    if (isDown())
        background = background.darker(112);
    painter.fillPath(shape, background);
    if (m_look.outline) {
        // A pen is centred on its path, so moving the path in by half the pen's width keeps the
        // outline from being cut at the edge.
        const qreal inset = m_look.outlineWidth / 2;
        painter.setPen(QPen(*m_look.outline, m_look.outlineWidth));
        painter.drawRoundedRect(
            QRectF(rect()).adjusted(inset, inset, -inset, -inset), Theme::cornerRadius, Theme::cornerRadius);
    }
    if (hasFocus()) {
        painter.setPen(QPen(Theme::accent().lighter(140), 2));
        // The radius shrinks by the same 1 as the inset, which keeps the ring parallel to the
        // button's corners.
        painter.drawRoundedRect(
            QRectF(rect()).adjusted(1, 1, -1, -1), Theme::cornerRadius - 1, Theme::cornerRadius - 1);
    }

    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    const qreal textWidth = metrics.horizontalAdvance(text());
    const qreal icon = m_icon ? iconSize() : 0;
    const qreal contentWidth = textWidth + (m_icon ? icon + m_look.spacing : 0);
    // Centres icon, spacing and title as one group: 70 of content in a width of 200 starts at 65.
    // If the button is narrower than its content, x is negative and both ends are cut alike.
    qreal x = (width() - contentWidth) / 2;
    if (m_icon) {
        painter.drawPixmap(QPointF(x, (height() - icon) / 2),
                           Symbols::pixmap(*m_icon, icon, m_look.content, devicePixelRatioF()));
        x += icon + m_look.spacing;
    }
    painter.setFont(font);
    painter.setPen(m_look.content);
    // The extra 1 leaves room for rounding, so the last glyph is not clipped.
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
