#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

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
};
