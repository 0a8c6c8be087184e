#include "app/StatusItem.h"

#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <algorithm>

namespace {

// The title drawn as an icon; a tray scales it into its square slot.
QIcon iconShowing(const QString& title)
{
    QFont font;
    font.setPixelSize(44);
    const QFontMetrics metrics(font);
    const int height = 64;
    const int width = std::max(height, metrics.horizontalAdvance(title) + 8);
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, title);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

StatusItem::StatusItem(QMenu* menu, QObject* parent)
    : QObject(parent)
    , m_menu(menu)
    , m_trayIcon(new QSystemTrayIcon(this))
{
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
            openMenu();
    });
}

StatusItem::~StatusItem() = default;

void StatusItem::setTitle(const QString& title)
{
    const bool firstTitle = m_title.isNull();
    m_title = title;
    m_trayIcon->setIcon(iconShowing(title));
    m_trayIcon->setToolTip(title);
    if (firstTitle)
        m_trayIcon->show();
}

void StatusItem::openMenu()
{
    if (!m_menu->isVisible())
        m_menu->popup(QCursor::pos());
}
