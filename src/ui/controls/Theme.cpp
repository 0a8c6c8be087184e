/*
 * Supplies the interface's colours and fonts, and helpers that apply them to palettes, labels and
 * rich text. Colours are fixed values, whatever the desktop's scheme, while font families and the
 * final text size follow the desktop. The fonts therefore need a running QGuiApplication.
 * Everything is handed out by value except the label, a new widget that belongs to its parent.
 */
#include "ui/controls/Theme.h"

#include <QFontDatabase>
#include <QLabel>

namespace {

// Channels run from 0 to 1. QColor stores them with 16 bits each, so a value can lie between two
// 8-bit steps.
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

QColor Theme::systemRed()
{
    return QColor(255, 59, 48);
}

QColor Theme::dangerRed()
{
    return rgb(1.0, 0.23, 0.19);
}

QColor Theme::dangerFill()
{
    return rgb(1.0, 0.92, 0.92);
}

QColor Theme::systemGreen()
{
    return QColor(52, 199, 89);
}

QColor Theme::systemOrange()
{
    return QColor(255, 149, 0);
}

QColor Theme::activeText()
{
    return rgb(0.13, 0.56, 0.32);
}

QColor Theme::activeFill()
{
    return rgb(0.9, 0.97, 0.93);
}

QColor Theme::tabBarFill()
{
    return rgb(0.95, 0.95, 0.96);
}

QColor Theme::tabShadow()
{
    // Alpha runs to 255, so 10 is about 4% black; where two such layers overlap they darken by
    // about 8%.
    return QColor(0, 0, 0, 10);
}

QColor Theme::redLight()
{
    return rgb(1.0, 0.34, 0.36);
}

QColor Theme::yellowLight()
{
    return rgb(1.0, 0.76, 0.2);
}

QColor Theme::greenLight()
{
    return rgb(0.36, 0.82, 0.24);
}

QColor Theme::lightOutline()
{
    return QColor(0, 0, 0, 41);
}

QColor Theme::lightShadow()
{
    return QColor(0, 0, 0, 31);
}

QColor Theme::closeCross()
{
    return QColor(0, 0, 0, 140);
}

QColor Theme::logoShadow()
{
    // Here alpha is a fraction: 0.12 is close to the 31 of 255 used for lightShadow.
    return QColor::fromRgbF(0, 0, 0, 0.12);
}

QColor Theme::switchOffTrack()
{
    return QColor(0, 0, 0, 26);
}

QColor Theme::switchKnobOutline()
{
    return QColor(0, 0, 0, 30);
}

QColor Theme::focusRing()
{
    return QColor(0, 56, 140);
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

QFont Theme::rowTitleFont()
{
    // 13.5 pixels become 10.125 points, which is 13.5 pixels again at 96 DPI and about 16.9 at 120
    // DPI.
    return font(13.5, QFont::Medium);
}

QPalette Theme::lightPalette()
{
    // This constructor derives the remaining roles from white; the loops then fix the roles that
    // matter for text and background. Setting a role without naming a group covers the disabled
    // state too, so disabled text keeps the same dark colour.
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
    // QLabel would otherwise guess the format and could render text that looks like markup.
    label->setTextFormat(Qt::PlainText);
    setTextColour(label, colour);
    return label;
}

void Theme::setTextColour(QWidget* widget, const QColor& colour)
{
    // Works on a copy of the widget's palette, so the other roles keep their colours. WindowText
    // is the role QLabel draws with; a widget that draws its text by another role, such as
    // ButtonText, won't change.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QString Theme::paragraph(const QString& html, const QColor& colour)
{
    // The text goes in as markup, so a literal < or & must arrive escaped. Both arguments are
    // filled in by one arg call, which leaves a "%1" inside the text untouched; two chained calls
    // could replace it. colour.name() gives the form #ff3b30 and drops alpha.
    return QStringLiteral("<p style=\"line-height: 2px; -qt-line-height-type: line-distance; color: %1\">%2</p>")
        .arg(colour.name(), html);
}
