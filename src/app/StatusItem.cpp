/*
 * Keeps the tray icon hidden until the first title arrives, then changes its image only with the
 * count. Activating it opens the menu at the pointer.
 */
#include "app/StatusItem.h"

#include "ui/controls/Logo.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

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

void StatusItem::setTitle(const QString& title, std::optional<qint64> count)
{
    // Without this test a first title with no count would equal the empty m_count and leave the
    // tray icon without an image.
    const bool firstTitle = m_title.isNull();
    if (firstTitle || count != m_count)
        m_trayIcon->setIcon(Logo::trayIcon(count));
    m_title = title;
    m_count = count;
    m_trayIcon->setToolTip(title);
    if (firstTitle)
        m_trayIcon->show();
}

void StatusItem::openMenu()
{
    if (!m_menu->isVisible())
        m_menu->popup(QCursor::pos());
}
