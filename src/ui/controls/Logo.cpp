#include "ui/controls/Logo.h"

#include "ui/controls/Theme.h"
#include "ui/controls/TrayIconEngine.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <cmath>
#include <cstring>

namespace {

QString logoPath()
{
    return QStringLiteral(":/bonkly/images/logo.svg");
}

QSvgRenderer& renderer()
{
    static QSvgRenderer logo(logoPath());
    return logo;
}

QPixmap render(int pixels)
{
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer().render(&painter, QRectF(0, 0, pixels, pixels));
    return pixmap;
}

// Each size is rendered once and shared by the header, the tray and the window icon.
QPixmap rendered(int pixels)
{
    static QHash<int, QPixmap> cache;
    if (const auto cached = cache.constFind(pixels); cached != cache.constEnd())
        return *cached;
    const QPixmap pixmap = render(pixels);
    cache.insert(pixels, pixmap);
    return pixmap;
}

// Below 28 pixels no font keeps four characters apart and sharp, so the badge's text is set in a pixel font of our
// own: five rows per glyph, "#" lit, one blank column between glyphs.
struct PixelGlyph
{
    char character;
    const char* rows[5];
};

// clang-format off
constexpr PixelGlyph pixelGlyphs[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", "###", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", "..#", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
    {'.', {".", ".", ".", ".", "#"}},           {'k', {"#..", "#.#", "##.", "#.#", "#.#"}},
    {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}}, {'G', {"###", "#..", "#.#", "#.#", "###"}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}}, {'P', {"###", "#.#", "###", "#..", "#.."}},
    {'E', {"###", "#..", "###", "#..", "###"}},
};
// clang-format on

const PixelGlyph* pixelGlyph(QChar character)
{
    for (const PixelGlyph& glyph : pixelGlyphs) {
        if (QChar(glyph.character) == character)
            return &glyph;
    }
    return nullptr;
}

int pixelTextWidth(const QString& text)
{
    int width = -1;
    for (const QChar character : text) {
        if (const PixelGlyph* glyph = pixelGlyph(character))
            width += int(std::strlen(glyph->rows[0])) + 1;
    }
    return std::max(0, width);
}

void drawPixelText(QPainter& painter, QPoint origin, const QString& text)
{
    for (const QChar character : text) {
        const PixelGlyph* glyph = pixelGlyph(character);
        if (!glyph)
            continue;
        const int width = int(std::strlen(glyph->rows[0]));
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < width; ++column) {
                if (glyph->rows[row][column] == '#')
                    painter.fillRect(origin.x() + column, origin.y() + row, 1, 1, Qt::white);
            }
        }
        origin.rx() += width + 1;
    }
}

// A red pill around the pixel font's text in white, at most the icon's width; with room, a white rim.
void drawPixelBadge(QPainter& painter, int pixels, const QString& text)
{
    const int rim = pixels >= 20 ? 1 : 0;
    const int textWidth = pixelTextWidth(text);
    const int height = 7 + 2 * rim;
    const int width = std::min(pixels, std::max(height, textWidth + 2 + 2 * rim));
    const QRect badge(pixels - width, pixels - height, width, height);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (rim) {
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(badge), 3, 3);
    }
    painter.setBrush(Theme::systemRed());
    painter.drawRoundedRect(QRectF(badge.adjusted(rim, rim, -rim, -rim)), 2, 2);
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawPixelText(painter, QPoint(badge.x() + (width - textWidth + 1) / 2, badge.y() + rim + 1), text);
}

// The badge's font: bold and condensed, as large as the pill's height allows and small enough that the text
// fits in `width`.
QFont badgeFont(qreal height, qreal width, const QString& text)
{
    QFont font;
    font.setBold(true);
    font.setStretch(QFont::Condensed);
    font.setHintingPreference(QFont::PreferFullHinting);
    for (int size = int(std::round(height * 0.86)); size > 6; --size) {
        font.setPixelSize(size);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            return font;
    }
    font.setPixelSize(6);
    return font;
}

// With a badge the logo shrinks into the upper left, so that the badge in the lower right covers the corner
// of its face below the hand, not the hand. The pill is as wide as the text needs, at most the icon's
// width; its white rim parts it from the logo and from a red or dark panel.
void drawBadge(QPainter& painter, int pixels, const QString& text)
{
    if (pixels < 28)
        return drawPixelBadge(painter, pixels, text);
    const qreal height = std::round(pixels * 0.44);
    const qreal rim = std::max(1.0, std::round(pixels / 22.0));
    const qreal padding = height * 0.2;
    const QFont font = badgeFont(height, pixels - 2 * (rim + padding), text);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text);
    const qreal width = std::min<qreal>(pixels, std::max(height, std::ceil(textWidth + 2 * (rim + padding))));
    const QRectF badge(pixels - width, pixels - height, width, height);
    const qreal radius = height / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(badge, radius, radius);
    painter.setBrush(Theme::systemRed());
    painter.drawRoundedRect(badge.adjusted(rim, rim, -rim, -rim), radius - rim, radius - rim);
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(badge, Qt::AlignCenter, text);
}

} // namespace

QPixmap Logo::pixmap(qreal size, qreal devicePixelRatio)
{
    QPixmap pixmap = rendered(qMax(1, qRound(size * devicePixelRatio)));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon Logo::icon()
{
    // The sizes X11 asks a scalable window icon for; the smaller ones are the tray's renders. An SVG icon
    // would load the icon engine and parse the file again for each size when the window is made.
    static const QIcon icon = [] {
        QIcon sizes;
        for (const int pixels : {16, 32, 64, 128})
            sizes.addPixmap(rendered(pixels));
        return sizes;
    }();
    return icon;
}

QIcon Logo::trayIcon(std::optional<qint64> count)
{
    return QIcon(new TrayIconEngine(count));
}

QPixmap Logo::trayPixmap(int pixels, std::optional<qint64> count)
{
    if (!count)
        return rendered(pixels);
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const int logo = qRound(pixels * 0.78);
    painter.drawPixmap(0, 0, rendered(logo));
    drawBadge(painter, pixels, badgeText(*count));
    return pixmap;
}

QString Logo::badgeText(qint64 count)
{
    if (count < 0)
        return QStringLiteral("0");
    if (count < 1000)
        return QString::number(count);
    static const char suffixes[] = {'k', 'M', 'G', 'T', 'P', 'E'};
    qint64 scale = 1000;
    int step = 0;
    while (count / scale >= 1000) {
        scale *= 1000;
        ++step;
    }
    const qint64 whole = count / scale;
    const qint64 tenth = count / (scale / 10) % 10;
    QString text = QString::number(whole);
    if (whole < 10 && tenth != 0)
        text += u'.' + QString::number(tenth);
    return text + QLatin1Char(suffixes[step]);
}
