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

    // The corner radius of cards, pills, buttons, the logo and the count badge.
    static constexpr qreal cornerRadius = 8;

    static QColor textPrimary();
    static QColor textSecondary();
    static QColor textTertiary();
    static QColor cardBorder();
    static QColor divider();
    static QColor controlFill();
    static QColor accent();

    // The conventional red of a destructive action and of the tray badge.
    static QColor systemRed();
    // The rule editor's warning red and the pale fill behind it. The red is #ff3b30 like `systemRed` but
    // differs below 8 bits, so shades derived from the two differ (darker(140): #b62a23 against #b62a22).
    static QColor dangerRed();
    static QColor dangerFill();
    // The conventional green and orange of a ready and a missing state.
    static QColor systemGreen();
    static QColor systemOrange();
    // The status pill's text and fill while the program is on.
    static QColor activeText();
    static QColor activeFill();
    static QColor tabBarFill();
    // Each of the two soft shadows under the selected tab.
    static QColor tabShadow();
    static QColor redLight();
    static QColor yellowLight();
    static QColor greenLight();
    static QColor lightOutline();
    static QColor lightShadow();
    static QColor closeCross();
    static QColor logoShadow();
    static QColor switchOffTrack();
    static QColor switchKnobOutline();
    // The keyboard focus ring's colour, dark enough to stand out on the accent.
    static QColor focusRing();

    // The desktop's font at `size` device-independent pixels; "monospaced" is its fixed-pitch font.
    static QFont font(qreal size, QFont::Weight weight, Design design = Design::standard);
    // The title of a card's row: a switch's, a slider's, a choice's, a value's.
    static QFont rowTitleFont();
    // The light scheme the dashboard keeps whatever the desktop's: dark text on white.
    static QPalette lightPalette();
    // A plain-text label in the given font and colour.
    static QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent);
    static void setTextColour(QWidget* widget, const QColor& colour);
    // Rich text of one paragraph of `html` in `colour`, its lines a little further apart than the font's.
    static QString paragraph(const QString& html, const QColor& colour);
};
