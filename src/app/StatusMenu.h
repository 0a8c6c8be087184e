#pragma once

#include "app/MenuSelector.h"
#include "app/StatusMenuRow.h"

#include <QObject>
#include <QVariant>
#include <memory>
#include <vector>

class QAction;
class QKeySequence;
class QMenu;

// The status item's menu. setRows() brings the menu in line with the rows without replacing what stays:
// a row whose key is still there keeps its action (and a slider row its widget) and only has its title,
// check mark, enabled state and value updated, so a refresh never deletes the control that caused it,
// even while the menu is open. The rows' key equivalents work while the menu or one of its submenus is open,
// which Qt does not do for a free-standing popup. Main thread.
class StatusMenu final : public QObject
{
    Q_OBJECT

public:
    explicit StatusMenu(QObject* parent = nullptr);
    ~StatusMenu() override;

    QMenu* menu() const { return m_menu.get(); }
    void setRows(const std::vector<StatusMenuRow>& rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A row was chosen or a slider moved; `value` is the row's represented object, or the slider's value.
    void triggered(MenuSelector selector, const QVariant& value);

private:
    void reconcile(QMenu* menu, const std::vector<StatusMenuRow>& rows);
    QAction* makeAction(QMenu* menu, const StatusMenuRow& row);
    void update(QAction* action, const StatusMenuRow& row);
    void emitTriggered(QAction* action, const QVariant& value);
    QMenu* makeMenu(QWidget* parent);
    QAction* actionForKeys(const QMenu* menu, const QKeySequence& keys) const;
    void closeMenus(QMenu* menu);

    std::unique_ptr<QMenu> m_menu;
};
