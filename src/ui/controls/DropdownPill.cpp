/*
 * Replaces a combo box's look and popup: it paints the pill itself and opens a QMenu instead of
 * the list view. The inherited items supply the menu's rows, while the painted text is
 * m_selectedTitle, which may match none of them. Picking a row only emits chosen, and the owner
 * answers with setSelection. The owner also has to call setSelection after setTitles, because
 * refilling the items resets the current row.
 */
#include "ui/controls/DropdownPill.h"

#include "ui/controls/Symbols.h"
#include "ui/controls/Theme.h"

#include <QAction>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

constexpr qreal horizontalPadding = 12;
constexpr qreal verticalPadding = 7;
constexpr qreal spacing = 6;
constexpr qreal chevronFont = 9;

QFont titleFont()
{
    return Theme::font(13, QFont::Normal);
}

} // namespace

DropdownPill::DropdownPill(QWidget* parent)
    : QComboBox(parent)
{
    // Reached with Tab; a click leaves no focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

DropdownPill::Tone DropdownPill::plainTone()
{
    return {Theme::controlFill(), Theme::textPrimary(), Theme::textSecondary()};
}

void DropdownPill::setTone(const Tone& tone)
{
    m_tone = tone;
    update();
}

void DropdownPill::setTitles(const QStringList& titles)
{
    // Refilling moves the current index, which would otherwise go out as combo box signals
    // although the user chose nothing.
    const QSignalBlocker blocker(this);
    clear();
    addItems(titles);
    updateGeometry();
}

void DropdownPill::setSelection(const QString& title, int row)
{
    m_selectedTitle = title;
    const QSignalBlocker blocker(this);
    // A row of -1 leaves the combo box without a current item, while the title is still painted.
    setCurrentIndex(row);
    updateGeometry();
    update();
}

QSize DropdownPill::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    const qreal chevron = Symbols::sizeForFont(chevronFont);
    // Measures the selected title, not the widest item, so the pill's width follows the selection:
    // a title of 40 and a chevron of 10 give 24 + 40 + 6 + 10 = 80.
    const qreal width = horizontalPadding * 2 + metrics.horizontalAdvance(m_selectedTitle) + spacing + chevron;
    const qreal height = verticalPadding * 2 + std::max(metrics.height(), chevron);
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void DropdownPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()), Theme::cornerRadius, Theme::cornerRadius);
    painter.fillPath(pill, m_tone.fill);
    if (hasFocus() && m_showsFocus) {
        painter.setPen(QPen(Theme::accent(), 1.5));
        // The inset is half the pen's 1.5, which keeps the whole ring inside the widget.
        painter.drawRoundedRect(
            QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), Theme::cornerRadius, Theme::cornerRadius);
    }
    const qreal chevron = Symbols::sizeForFont(chevronFont);
    // Takes off the same paddings, spacing and chevron that sizeHint added, which leaves the title
    // its own width.
    const QRectF textRect(horizontalPadding, 0, width() - 2 * horizontalPadding - spacing - chevron, height());
    painter.setFont(titleFont());
    painter.setPen(m_tone.label);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_selectedTitle);
    const QPixmap symbol =
        Symbols::pixmap(QStringLiteral("chevron.down"), chevron, m_tone.chevron, devicePixelRatioF());
    painter.drawPixmap(QPointF(width() - horizontalPadding - chevron, (height() - chevron) / 2), symbol);
}

void DropdownPill::showPopup()
{
    // A second request while the menu is open must not stack another menu.
    if (m_menu)
        return;
    auto* menu = new QMenu(this);
    // The menu deletes itself on closing, so the next opening builds a new one from the titles of
    // that moment.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int row = 0; row < count(); ++row) {
        QAction* action = menu->addAction(itemText(row));
        // The row is captured by value, so two equal titles still report different rows.
        connect(action, &QAction::triggered, this, [this, row] { emit chosen(row); });
    }
    m_menu = menu;
    // Cleared when the menu starts to hide, because Qt deletes it later; otherwise the pointer
    // would dangle and showPopup would keep returning early.
    connect(menu, &QMenu::aboutToHide, this, [this] { m_menu = nullptr; });
    menu->popup(mapToGlobal(QPoint(0, height() + 2)));
}

void DropdownPill::hidePopup()
{
    if (m_menu)
        m_menu->close();
}

void DropdownPill::keyPressEvent(QKeyEvent* event)
{
    // Up and Down open the menu instead of changing the index. Other keys go straight to QWidget,
    // past the combo box's own handling such as its search by typed letters.
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
    case Qt::Key_Up:
        showPopup();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void DropdownPill::wheelEvent(QWheelEvent* event)
{
    // Leaves the wheel to the parent, so a page scrolls on and the selection does not change under
    // the pointer.
    event->ignore();
}

void DropdownPill::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        showPopup();
}

// The ring marks where the keyboard is; focus the window hands out on opening is not shown.
void DropdownPill::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Focus that comes back for another reason, such as a popup closing, shows no ring.
    m_showsFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    QComboBox::focusInEvent(event);
}

void DropdownPill::focusOutEvent(QFocusEvent* event)
{
    m_showsFocus = false;
    QComboBox::focusOutEvent(event);
}
