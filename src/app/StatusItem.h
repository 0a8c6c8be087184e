#pragma once

#include <QObject>
#include <QString>
#include <optional>

class QMenu;
class QSystemTrayIcon;

// The program's icon in the desktop's system tray: the logo, with the count as a badge when it is given,
// and the title as its tooltip; it opens
// the status menu when activated. The menu is opened by us rather than handed to the tray, because trays
// that export menus over D-Bus drop the slider rows. Main thread.
class StatusItem final : public QObject
{
    Q_OBJECT

public:
    explicit StatusItem(QMenu* menu, QObject* parent = nullptr);
    ~StatusItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title, std::optional<qint64> count = std::nullopt);
    std::optional<qint64> badgeCount() const { return m_count; }

private:
    void openMenu();

    QMenu* m_menu;
    QSystemTrayIcon* m_trayIcon;
    QString m_title;
    std::optional<qint64> m_count;
};
