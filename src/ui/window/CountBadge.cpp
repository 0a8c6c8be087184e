/*
 * Shows the running slap total in a rounded pill beside a hand symbol. The number is read from the
 * settings at construction and again on each change of totalSlapCount; showCount carries it to the
 * digits label, and text reads it back from there.
 */
#include "ui/window/CountBadge.h"

#include "engine/settings/SettingsStore.h"
#include "ui/controls/Binding.h"
#include "ui/controls/DigitsLabel.h"
#include "ui/controls/Symbols.h"
#include "ui/controls/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

CountBadge::CountBadge(SettingsStore& settings, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_digits(new DigitsLabel(Theme::font(13, QFont::Medium), Theme::textPrimary(), this))
{
    const qreal handSize = Symbols::sizeForFont(10);
    auto* hand = new QLabel(this);
    hand->setPixmap(
        Symbols::pixmap(QStringLiteral("hand.raised.fill"), handSize, Theme::textSecondary(), devicePixelRatioF()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(5);
    row->addWidget(hand, 0, Qt::AlignVCenter);
    row->addWidget(m_digits, 0, Qt::AlignVCenter);
    // A fixed policy holds the badge at its size hint, so spare width in a row goes elsewhere.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Binding<qint64>::property(settings, "totalSlapCount").observe(this, [this] { showCount(); });
    showCount();
}

QString CountBadge::text() const
{
    return m_digits->text();
}

void CountBadge::showCount()
{
    m_digits->setText(QString::number(m_settings.totalSlapCount()));
    // The badge as a whole is named after its number, so assistive tools can read out the count.
    setAccessibleName(m_digits->text());
}

void CountBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()), Theme::cornerRadius, Theme::cornerRadius);
    painter.fillPath(pill, Theme::controlFill());
}
