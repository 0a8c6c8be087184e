#pragma once

#include <QIconEngine>
#include <optional>

// Draws the tray's picture on demand at whatever size the tray asks for: the logo, and with a count the
// badge. Nothing is kept but the count, so an icon replaced at the next count change leaves nothing behind
// (an icon of pixmaps would leave its scaled copies in the process-wide pixmap cache). Main thread.
class TrayIconEngine final : public QIconEngine
{
public:
    explicit TrayIconEngine(std::optional<qint64> count);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    // The sizes trays commonly ask for, for those that take the icon as a list of pixmaps.
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    std::optional<qint64> m_count;
};
