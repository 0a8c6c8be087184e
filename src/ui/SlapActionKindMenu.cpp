/*
 * Draws a pill-shaped button by hand and pairs it with a popup menu built once in the constructor.
 * A click opens the menu, and picking an entry only emits the kind; the pill keeps its old title
 * until the owner calls `setKind`. The current kind decides the title, the width and all three
 * colours, so `setKind` is the one place that refreshes them. `sizeHint` and `paintEvent` share
 * the same font and paddings and must be changed together.
 */
#include "ui/SlapActionKindMenu.h"

#include "ui/SlapActionKindTexts.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal horizontalPadding = 12;
constexpr qreal verticalPadding = 7;
constexpr qreal spacing = 6;
constexpr qreal cornerRadius = 8;
constexpr qreal titleSize = 13;
constexpr qreal chevronFontSize = 9;

QFont titleFont()
{
    return Theme::font(titleSize, QFont::Normal);
}

qreal chevronSize()
{
    return Symbols::sizeForFont(chevronFontSize);
}

bool isDangerous(SlapActionKind kind)
{
    return kind == SlapActionKind::closeAllAppsDangerous;
}

} // namespace

SlapActionKindMenu::SlapActionKindMenu(QWidget* parent)
    : QAbstractButton(parent)
    , m_menu(new QMenu(this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (const SlapActionKind kind : allCases<SlapActionKind>) {
        // Menu items carry no check mark: the pill already names the current kind.
        m_menu->addAction(title(kind), this, [this, kind] { emit kindChosen(kind); });
    }
    // The member's default alone would leave the button without text or accessible name, so the
    // initial kind goes through the setter too.
    setKind(SlapActionKind::none);
    connect(this, &QAbstractButton::clicked, this, &SlapActionKindMenu::openMenu);
}

// Emits nothing, so an owner can call it in answer to `kindChosen` without a loop.
void SlapActionKindMenu::setKind(SlapActionKind kind)
{
    m_kind = kind;
    setText(title(kind));
    setAccessibleName(title(kind));
    // The pill's width follows its title, so the layout has to ask for the size hint again.
    updateGeometry();
    update();
}

QColor SlapActionKindMenu::dangerRed()
{
    return QColor::fromRgbF(1.0f, 0.23f, 0.19f);
}

QColor SlapActionKindMenu::dangerFill()
{
    return QColor::fromRgbF(1.0f, 0.92f, 0.92f);
}

QColor SlapActionKindMenu::labelColour() const
{
    return isDangerous(m_kind) ? dangerRed() : Theme::textPrimary();
}

QColor SlapActionKindMenu::chevronColour() const
{
    return isDangerous(m_kind) ? dangerRed() : Theme::textSecondary();
}

QColor SlapActionKindMenu::fillColour() const
{
    return isDangerous(m_kind) ? dangerFill() : Theme::controlFill();
}

QSize SlapActionKindMenu::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    const qreal width = metrics.horizontalAdvance(text()) + spacing + chevronSize() + 2 * horizontalPadding;
    const qreal height = qMax(metrics.height(), chevronSize()) + 2 * verticalPadding;
    // Rounding to whole pixels can lose a fraction: a width of 100.4 becomes 100, and the extra
    // pixel makes it 101. It also makes room for the pixel `paintEvent` adds to the title's
    // rectangle.
    return QSizeF(width, height).toSize() + QSize(1, 0);
}

void SlapActionKindMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(pill, fillColour());

    const QFontMetricsF metrics(titleFont());
    const QRectF content =
        QRectF(rect()).adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    painter.setFont(titleFont());
    painter.setPen(labelColour());
    const qreal titleWidth = metrics.horizontalAdvance(text());
    // The spare pixel keeps a fractional text width from clipping the last glyph; the chevron is
    // placed from the unpadded width.
    painter.drawText(QRectF(content.left(), content.top(), titleWidth + 1, content.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     text());

    const qreal size = chevronSize();
    const QPixmap chevron = Symbols::pixmap(QStringLiteral("chevron.down"), size, chevronColour(), devicePixelRatioF());
    const QPointF chevronOrigin(content.left() + titleWidth + spacing, content.center().y() - size / 2);
    // The source is the pixmap's full pixel area, so a denser pixmap on a high-DPI screen still
    // lands in the same logical square.
    painter.drawPixmap(QRectF(chevronOrigin, QSizeF(size, size)), chevron, QRectF(chevron.rect()));
    if (hasFocus() && m_showsFocus) {
        painter.setPen(QPen(Theme::accent(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The 1.5 wide pen straddles its path, so an inset of half that, 0.75, keeps the whole
        // ring inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), cornerRadius, cornerRadius);
    }
}

// The ring marks where the keyboard is; focus the window hands out on opening is not shown.
void SlapActionKindMenu::focusInEvent(QFocusEvent* event)
{
    // Only Tab and Shift+Tab turn the ring on; any other reason also clears a flag left from
    // before.
    const Qt::FocusReason reason = event->reason();
    m_showsFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void SlapActionKindMenu::focusOutEvent(QFocusEvent* event)
{
    m_showsFocus = false;
    QAbstractButton::focusOutEvent(event);
}

// Returns at once without waiting for a choice, which arrives later through the action's handler.
// The menu opens 2 pixels below the pill's left edge.
void SlapActionKindMenu::openMenu()
{
    m_menu->popup(mapToGlobal(QPoint(0, height() + 2)));
}
