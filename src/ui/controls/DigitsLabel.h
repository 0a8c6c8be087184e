#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// A short text whose digits all take the width of the widest digit, so a growing count does not make
// the text beside it jump (fonts here offer no tabular-figures switch). Main thread.
class DigitsLabel final : public QWidget
{
    Q_OBJECT

public:
    DigitsLabel(const QFont& font, const QColor& colour, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal advance(QChar character) const;

    QFont m_font;
    QColor m_colour;
    QString m_text;
    qreal m_digitWidth;
};
