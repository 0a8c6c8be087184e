/*
 * Renders the tray logo afresh at the requested size, with the count drawn in when there is one.
 * Every drawing path hands a side length in pixels and the stored count to the same logo call, so
 * painted and pixmap icons match.
 */
#include "ui/controls/TrayIconEngine.h"

#include "ui/controls/Logo.h"

#include <QPainter>
#include <QPixmap>

TrayIconEngine::TrayIconEngine(std::optional<qint64> count)
    : m_count(count)
{}

void TrayIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const int side = std::min(rect.width(), rect.height());
    // Centres the largest square: a 22 by 24 rect gives side 22, moved down 1; at ratio 2 the logo
    // is requested at 44 pixels.
    const QRect square(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
    painter->drawPixmap(square, Logo::trayPixmap(qMax(1, qRound(side * ratio)), m_count));
}

QPixmap TrayIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap TrayIconEngine::scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale)
{
    QPixmap pixmap = Logo::trayPixmap(qMax(1, std::min(size.width(), size.height())), m_count);
    // The scale only tags the result, without enlarging it: 44 pixels at scale 2 show as 22.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

QList<QSize> TrayIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    for (const int pixels : Logo::traySizes)
        sizes.append(QSize(pixels, pixels));
    return sizes;
}

QIconEngine* TrayIconEngine::clone() const
{
    return new TrayIconEngine(m_count);
}

QString TrayIconEngine::key() const
{
    return QStringLiteral("TrayIconEngine");
}
