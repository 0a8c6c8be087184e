/*
 * Measures and paints a symbol with a title row below it, the row holding the badge too where
 * there is one. sizeHint and paintEvent use the same fonts and spacings and have to change
 * together. The selected state comes from outside through setSelected and affects only colour and
 * weight, while clicks come from QAbstractButton.
 */
#include "ui/window/TabButton.h"

#include "ui/controls/Symbols.h"
#include "ui/controls/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr qreal verticalPadding = 9;
constexpr qreal spacing = 4;
constexpr qreal iconFont = 13;

QFont titleFont(bool selected)
{
    return Theme::font(10.5, selected ? QFont::DemiBold : QFont::Medium);
}

QFont badgeFont()
{
    return Theme::font(8, QFont::Bold);
}

// The text plus 4 at each side and 1 above and below.
QSizeF badgeSize()
{
    const QFontMetricsF metrics(badgeFont());
    return {metrics.horizontalAdvance(QStringLiteral("Beta")) + 8, metrics.height() + 2};
}

} // namespace

TabButton::TabButton(AppTab tab, QWidget* parent)
    : QAbstractButton(parent)
    , m_tab(tab)
{
    setText(rawValue(tab));
    setAccessibleName(rawValue(tab));
    // The selected state lives in m_isSelected, so a click does not toggle anything by itself.
    setCheckable(false);
    // Reached with Tab; a click leaves no focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TabButton::setSelected(bool selected)
{
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    update();
}

bool TabButton::hasBetaBadge() const
{
    return m_tab == AppTab::codex;
}

QSize TabButton::sizeHint() const
{
    // Measured in the heavier selected font whatever the state, so that selecting a tab does not
    // change the size it asks for.
    const QFontMetricsF metrics(titleFont(true));
    qreal width = metrics.horizontalAdvance(text());
    if (hasBetaBadge())
        width += spacing + badgeSize().width();
    const qreal height = 2 * verticalPadding + Symbols::sizeForFont(iconFont) + spacing + metrics.height();
    return {int(std::ceil(width)) + 8, int(std::ceil(height))};
}

QSize TabButton::minimumSizeHint() const
{
    return sizeHint();
}

void TabButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = m_isSelected ? Theme::textPrimary() : Theme::textTertiary();
    const qreal iconSize = Symbols::sizeForFont(iconFont);
    const QFont font = titleFont(m_isSelected);
    const QFontMetricsF metrics(font);
    const qreal contentHeight = iconSize + spacing + metrics.height();
    // Centres symbol and title as one block, so extra height is shared equally above and below.
    const qreal top = (height() - contentHeight) / 2;
    painter.drawPixmap(QPointF((width() - iconSize) / 2, top),
                       Symbols::pixmap(::icon(m_tab), iconSize, colour, devicePixelRatioF()));

    const qreal titleWidth = metrics.horizontalAdvance(text());
    const QSizeF badge = hasBetaBadge() ? badgeSize() : QSizeF();
    const qreal rowWidth = titleWidth + (hasBetaBadge() ? spacing + badge.width() : 0);
    const qreal rowTop = top + iconSize + spacing;
    // Title and badge are centred as one row. In a button 100 wide, a title of 40 and a badge of
    // 24 make a row of 40 + 4 + 24 = 68, so the title starts at 16 and the badge at 60.
    const qreal left = (width() - rowWidth) / 2;
    painter.setFont(font);
    painter.setPen(colour);
    // One unit of spare width keeps rounding from clipping the last letter.
    painter.drawText(QRectF(left, rowTop, titleWidth + 1, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasBetaBadge()) {
        const QRectF badgeRect(QPointF(left + titleWidth + spacing, rowTop + (metrics.height() - badge.height()) / 2),
                               badge);
        QPainterPath pill;
        pill.addRoundedRect(badgeRect, 4, 4);
        painter.fillPath(pill, Theme::accent());
        painter.setFont(badgeFont());
        painter.setPen(Qt::white);
        painter.drawText(badgeRect, Qt::AlignCenter, QStringLiteral("Beta"));
    }
    if (hasFocus()) {
        painter.setPen(QPen(Theme::accent(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The inset of 1 exceeds half the 1.5 pen, so the ring is not cut at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    }
}
