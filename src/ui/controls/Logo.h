#pragma once

#include <QIcon>
#include <QPixmap>
#include <optional>

// The program's logo artwork, for the window icon, the dashboard header and the tray icon. Main thread.
class Logo
{
public:
    // The logo `size` device-independent pixels square, rendered for `devicePixelRatio`.
    static QPixmap pixmap(qreal size, qreal devicePixelRatio);
    static QIcon icon();
    // The tray's picture: the logo, with `count` as a badge in its lower right corner when given. Drawn
    // when the tray asks, so it holds no pixmaps of its own.
    static QIcon trayIcon(std::optional<qint64> count);
    // The tray's picture `pixels` square, drawn afresh.
    static QPixmap trayPixmap(int pixels, std::optional<qint64> count);
    static constexpr int traySizes[] = {16, 22, 24, 32, 48, 64};

    // The count in at most three digits and a point, with k, M, G, ... for thousands, millions, billions,
    // ...: 999, "1k", "1.2k", "12k", "999k", "1.2M". Never rounded up, so it never shows more than the count.
    static QString badgeText(qint64 count);
};
