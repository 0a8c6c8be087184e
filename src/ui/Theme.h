#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QLabel;
class QWidget;

// The dashboard's palette and type. Sizes are device-independent pixels.
class Theme
{
public:
    enum class Design
    {
        standard,
        rounded,
        monospaced
    };

    static QColor textPrimary();
    static QColor textSecondary();
    static QColor textTertiary();
    static QColor cardBorder();
    static QColor divider();
    static QColor controlFill();
    static QColor accent();

    // The desktop's font at `size` device-independent pixels; "monospaced" is its fixed-pitch font.
    static QFont font(qreal size, QFont::Weight weight, Design design = Design::standard);
    // The light scheme the dashboard keeps whatever the desktop's: dark text on white.
    static QPalette lightPalette();
    // A plain-text label in the given font and colour.
    static QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent);
};
