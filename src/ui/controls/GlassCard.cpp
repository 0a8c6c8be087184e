/*
 * Stacks widgets in a vertical layout, in the order they are added, over a white bordered
 * background that the card paints itself. Adding a row makes the card its parent.
 */
#include "ui/controls/GlassCard.h"

#include "ui/controls/Divider.h"
#include "ui/controls/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr qreal borderWidth = 0.8;

} // namespace

GlassCard::GlassCard(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setSpacing(14);
    m_layout->setContentsMargins(18, 18, 18, 18);
    // Keeps the rows together at the top when the card is taller than they need.
    m_layout->setAlignment(Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void GlassCard::addRow(QWidget* row)
{
    m_layout->addWidget(row);
}

void GlassCard::addDivider()
{
    m_layout->addWidget(new Divider(this));
}

void GlassCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the border falls outside the path, so the path is moved in by 0.4 to keep it whole.
    const QRectF outline =
        QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    QPainterPath path;
    path.addRoundedRect(outline, Theme::cornerRadius, Theme::cornerRadius);
    painter.fillPath(path, Qt::white);
    painter.setPen(QPen(Theme::cardBorder(), borderWidth));
    painter.drawPath(path);
}
