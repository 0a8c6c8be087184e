/*
 * Draws a short text character by character in cells, the digits sharing one cell width measured
 * in the constructor. sizeHint and paintEvent both take their cells from advance, so the size
 * asked for matches what is painted.
 */
#include "ui/controls/DigitsLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

DigitsLabel::DigitsLabel(const QFont& font, const QColor& colour, QWidget* parent)
    : QWidget(parent)
    , m_font(font)
    , m_colour(colour)
    , m_digitWidth(0)
{
    const QFontMetricsF metrics(m_font);
    for (char digit = '0'; digit <= '9'; ++digit)
        m_digitWidth = std::max(m_digitWidth, metrics.horizontalAdvance(QLatin1Char(digit)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QString());
}

void DigitsLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // The size policy is fixed and the hint depends on the text, so the layout must ask for
    // sizeHint again.
    updateGeometry();
    update();
}

qreal DigitsLabel::advance(QChar character) const
{
    return character.isDigit() ? m_digitWidth : QFontMetricsF(m_font).horizontalAdvance(character);
}

QSize DigitsLabel::sizeHint() const
{
    qreal width = 0;
    for (const QChar character : m_text)
        width += advance(character);
    // Rounds up so that the last cell is not cut: three digits of 7.3 need 21.9 and ask for 22.
    return {int(std::ceil(width)), int(std::ceil(QFontMetricsF(m_font).height()))};
}

void DigitsLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    painter.setPen(m_colour);
    const QFontMetricsF metrics(m_font);
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    qreal x = 0;
    for (const QChar character : m_text) {
        // A digit 5 wide in a cell of 8 moves in by 1.5; for other characters the cell is their
        // own advance and the offset is 0.
        const qreal cell = advance(character);
        // Each digit is centred in its cell, as tabular figures are.
        const qreal offset = (cell - metrics.horizontalAdvance(character)) / 2;
        painter.drawText(QPointF(x + offset, baseline), QString(character));
        x += cell;
    }
}
