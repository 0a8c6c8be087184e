#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The symbol images the interface names, drawn from the desktop's icon theme (Adwaita as fallback theme)
// or, where no theme has a fitting icon, from our own drawings among the compiled-in images; tinted to the
// colour of their use. Main thread.
class Symbols
{
public:
    // The freedesktop icon name for a symbol name, or the resource path of our own drawing; empty for a
    // symbol the table does not know.
    static QString iconName(const QString& symbol);
    static bool isOwnDrawing(const QString& symbol);
    static QIcon icon(const QString& symbol);
    // The symbol `size` device-independent pixels square in `colour`, rendered for `devicePixelRatio`.
    static QPixmap pixmap(const QString& symbol, qreal size, const QColor& colour, qreal devicePixelRatio);
    // The icon size that matches text of `fontSize`, as a symbol scales with its font.
    static qreal sizeForFont(qreal fontSize);
};
