#include "ui/Theme.h"

#include <QFontDatabase>
#include <QLabel>

namespace {

QColor rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

} // namespace

QColor Theme::textPrimary()
{
    static const QColor colour = rgb(0.11, 0.12, 0.14);
    return colour;
}

QColor Theme::textSecondary()
{
    static const QColor colour = rgb(0.43, 0.43, 0.45);
    return colour;
}

QColor Theme::textTertiary()
{
    static const QColor colour = rgb(0.56, 0.56, 0.58);
    return colour;
}

QColor Theme::cardBorder()
{
    static const QColor colour = rgb(0.89, 0.89, 0.91);
    return colour;
}

QColor Theme::divider()
{
    static const QColor colour = rgb(0.91, 0.91, 0.92);
    return colour;
}

QColor Theme::controlFill()
{
    static const QColor colour = rgb(0.94, 0.94, 0.95);
    return colour;
}

QColor Theme::accent()
{
    static const QColor colour = rgb(0.0, 0.48, 1.0);
    return colour;
}

QFont Theme::font(qreal size, QFont::Weight weight, Design design)
{
    // No packaged rounded family has the black weight the title needs, so "rounded" is the desktop's font.
    QFont font = design == Design::monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    // Point sizes are converted at the screen's logical DPI; 0.75 pt per pixel is the 96-DPI reference, so
    // a desktop with larger fonts configured shows them larger here too.
    font.setPointSizeF(size * 0.75);
    font.setWeight(weight);
    return font;
}

QPalette Theme::lightPalette()
{
    QPalette palette(Qt::white);
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, Qt::white);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, textPrimary());
    palette.setColor(QPalette::Highlight, accent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

QLabel* Theme::label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}
