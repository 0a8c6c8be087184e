#pragma once

#include <QObject>
#include <QString>

class QMenu;
class QSystemTrayIcon;

// The program's icon in the desktop's system tray: it shows the title as its picture and tooltip and opens
// the status menu when activated. The menu is opened by us rather than handed to the tray, because trays
// that export menus over D-Bus drop the slider rows. Main thread.
class StatusItem final : public QObject
{
    Q_OBJECT

public:
    explicit StatusItem(QMenu* menu, QObject* parent = nullptr);
    ~StatusItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);

private:
    void openMenu();

    QMenu* m_menu;
    QSystemTrayIcon* m_trayIcon;
    QString m_title;
};
