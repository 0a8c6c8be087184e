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
    // The tray's picture: the logo, with `count` as a badge in its lower right corner when given.
    static QIcon trayIcon(std::optional<qint64> count);
};
