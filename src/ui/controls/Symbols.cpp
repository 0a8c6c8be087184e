/*
 * Turns a symbol name into an icon or a tinted pixmap. The name is looked up in a fixed table,
 * whose answer is either a theme icon name or a resource path; icon loads from the matching
 * source, and pixmap recolours the result and keeps it in a cache. Before the first theme lookup
 * the icon search paths and theme names are set once, and as these belong to QIcon they hold for
 * the whole program.
 */
#include "ui/controls/Symbols.h"

#include <QHash>
#include <QPainter>
#include <QStandardPaths>
#include <QStringList>

namespace {

// clang-format off
const QHash<QString, QString>& table()
{
    // A value beginning with ":/" is a resource path, which is what isOwnDrawing tests for; any
    // other value is looked up in the icon theme.
    static const QHash<QString, QString> names{
        {QStringLiteral("slider.horizontal.3"),   QStringLiteral("emblem-system-symbolic")},
        {QStringLiteral("sparkles"),              QStringLiteral("starred-symbolic")},
        {QStringLiteral("sparkle"),               QStringLiteral("starred-symbolic")},
        {QStringLiteral("bolt.fill"),             QStringLiteral("thunderbolt-symbolic")},
        {QStringLiteral("bolt.badge.automatic"),  QStringLiteral("system-run-symbolic")},
        {QStringLiteral("speaker.wave.3.fill"),   QStringLiteral("audio-volume-high-symbolic")},
        {QStringLiteral("terminal.fill"),         QStringLiteral("utilities-terminal-symbolic")},
        {QStringLiteral("xmark"),                 QStringLiteral("window-close-symbolic")},
        {QStringLiteral("xmark.circle"),          QStringLiteral("process-stop-symbolic")},
        {QStringLiteral("chevron.down"),          QStringLiteral("pan-down-symbolic")},
        {QStringLiteral("hand.raised.fill"),      QStringLiteral(":/bonkly/images/symbols/hand.raised.fill.svg")},
        {QStringLiteral("play.fill"),             QStringLiteral("media-playback-start-symbolic")},
        {QStringLiteral("play.circle"),           QStringLiteral(":/bonkly/images/symbols/play.circle.svg")},
        {QStringLiteral("plus"),                  QStringLiteral("list-add-symbolic")},
        {QStringLiteral("folder"),                QStringLiteral("folder-symbolic")},
    };
    return names;
}
// clang-format on

void useFallbackTheme()
{
    static const bool done = [] {
        // Platforms without a desktop theme (offscreen, bare X) search only the resources; add the XDG
        // data folders that hold the installed themes.
        QStringList searchPaths = QIcon::themeSearchPaths();
        for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            const QString icons = data + QStringLiteral("/icons");
            if (!searchPaths.contains(icons))
                searchPaths.append(icons);
        }
        // The added folders come after the existing ones, so the platform's own paths are still
        // searched first.
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        // A theme set by the desktop is kept. No name, or hicolor, the bare base theme of the icon
        // standard, counts as none.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)done;
}

} // namespace

QString Symbols::iconName(const QString& symbol)
{
    return table().value(symbol);
}

bool Symbols::isOwnDrawing(const QString& symbol)
{
    return iconName(symbol).startsWith(QLatin1String(":/"));
}

QIcon Symbols::icon(const QString& symbol)
{
    // Resource drawings load by path, so they need no theme setup.
    if (isOwnDrawing(symbol))
        return QIcon(iconName(symbol));
    useFallbackTheme();
    return QIcon::fromTheme(iconName(symbol));
}

QPixmap Symbols::pixmap(const QString& symbol, qreal size, const QColor& colour, qreal devicePixelRatio)
{
    // Painting asks for the same few tinted symbols on every frame; rendering the SVG each time would
    // cost a tab switch several milliseconds.
    static QHash<QString, QPixmap> cache;
    // Each input that alters the picture is part of the key: "plus" at size 16 in opaque black for
    // ratio 2 gives "plus|16|ff000000|2". Entries are not removed, so a pixmap made once is
    // returned even after the icon theme changes.
    const QString key = symbol + QLatin1Char('|') + QString::number(size) + QLatin1Char('|') +
                        QString::number(colour.rgba(), 16) + QLatin1Char('|') + QString::number(devicePixelRatio);
    if (const auto cached = cache.constFind(key); cached != cache.constEnd())
        return *cached;
    // A size of 13.8 at ratio 1.5 gives 21 pixels; the lower limit of 1 avoids a null pixmap,
    // which can't be painted on.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QPixmap tinted(pixels, pixels);
    tinted.fill(Qt::transparent);
    // The size is already in physical pixels, so the ratio passed is 1. The icon may come back
    // smaller than asked, and drawing it into the full square scales it up.
    const QPixmap source = icon(symbol).pixmap(QSize(pixels, pixels), 1.0);
    QPainter painter(&tinted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(0, 0, pixels, pixels), source);
    // The theme's symbolic icons are one grey shape: keep its coverage, take our colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), colour);
    painter.end();
    // Set only after painting: earlier, the painter would count in device-independent units and
    // the squares above would overshoot the pixmap at ratios over 1.
    tinted.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, tinted);
    return tinted;
}

qreal Symbols::sizeForFont(qreal fontSize)
{
    // Text of size 12 gets a symbol of 13.8.
    return fontSize * 1.15;
}
