#include "ui/Logo.h"

#include "ui/Theme.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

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

// A red pill with the count in white, as wide as the digits need, at most the icon's width.
void drawBadge(QPainter& painter, int pixels, qint64 count)
{
    const QString text = QString::number(count);
    QFont font;
    font.setBold(true);
    font.setPixelSize(std::max(7, int(pixels * 0.5)));
    const QFontMetricsF metrics(font);
    const qreal height = metrics.height() * 0.9;
    const qreal width = std::min<qreal>(pixels, std::max(height, metrics.horizontalAdvance(text) + height * 0.5));
    const QRectF badge(pixels - width, pixels - height, width, height);
    QPainterPath pill;
    pill.addRoundedRect(badge, height / 2, height / 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(pill, Theme::systemRed());
    painter.setPen(QPen(Qt::white, std::max(1.0, pixels / 32.0)));
    painter.drawPath(pill);
    painter.setFont(font);
    painter.drawText(badge, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideLeft, badge.width()));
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
    QIcon icon;
    for (const int pixels : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = rendered(pixels);
        if (count) {
            QPainter painter(&pixmap);
            drawBadge(painter, pixels, *count);
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}
