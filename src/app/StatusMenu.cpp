/*
 * Keeps a tree of menus in step with a list of rows, reusing the action of a row that stays so
 * that an open menu can be refreshed in place. setRows enters reconcile, which makes, updates and
 * places actions and calls itself for submenus through update. Clicks, slider moves and shortcut
 * keys all end in emitTriggered, which reads the selector stored on the action and emits
 * triggered.
 */
#include "app/StatusMenu.h"

#include "app/SliderMenuRow.h"

#include <QAction>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QWidgetAction>
#include <algorithm>

namespace {

// Each action remembers the row it shows: the key (as its object name), the kind and the selector.
const char* const kindProperty = "statusMenuRowKind";
// Holds an invalid QVariant for a row without an action.
const char* const selectorProperty = "statusMenuSelector";

StatusMenuRow::Kind kindOf(const QAction* action)
{
    return static_cast<StatusMenuRow::Kind>(action->property(kindProperty).toInt());
}

// Null for an action that is not a slider row.
SliderMenuRow* sliderOf(QAction* action)
{
    auto* widgetAction = qobject_cast<QWidgetAction*>(action);
    return widgetAction ? qobject_cast<SliderMenuRow*>(widgetAction->defaultWidget()) : nullptr;
}

} // namespace

StatusMenu::StatusMenu(QObject* parent)
    : QObject(parent)
    , m_menu(std::make_unique<QMenu>())
{
    // Submenus get the same filter in makeMenu, since key presses go to whichever menu is open.
    m_menu->installEventFilter(this);
}

StatusMenu::~StatusMenu() = default;

void StatusMenu::setRows(const std::vector<StatusMenuRow>& rows)
{
    reconcile(m_menu.get(), rows);
}

// Keys must be unique within one menu, because kept holds a single action for each key.
void StatusMenu::reconcile(QMenu* menu, const std::vector<StatusMenuRow>& rows)
{
    QHash<QString, QAction*> kept;
    for (QAction* action : menu->actions()) {
        // The kind must match too: it is settled when the action is made, so a row that changes
        // kind needs a new action.
        const bool stays = std::any_of(rows.begin(), rows.end(), [action](const StatusMenuRow& row) {
            return row.key == action->objectName() && row.kind == kindOf(action);
        });
        if (stays) {
            kept.insert(action->objectName(), action);
            continue;
        }
        menu->removeAction(action);
        // An action does not own its menu, so the submenu is released separately. deleteLater on
        // both lets a refresh run from within a signal of the very action it removes.
        if (QMenu* submenu = action->menu())
            submenu->deleteLater();
        action->deleteLater();
    }
    // Rows keep their relative order, so an action that stays is never moved; new ones are put in between.
    for (qsizetype i = 0; i < qsizetype(rows.size()); ++i) {
        const StatusMenuRow& row = rows[size_t(i)];
        QAction* action = kept.value(row.key);
        if (!action)
            action = makeAction(menu, row);
        update(action, row);
        const QList<QAction*> present = menu->actions();
        // Past the end value(i) is null, and inserting before null appends. With A and C present
        // and rows A, B, C, step 1 finds C and puts B before it, so at step 2 C is already in
        // place.
        if (present.value(i) != action)
            menu->insertAction(present.value(i), action);
    }
}

QAction* StatusMenu::makeAction(QMenu* menu, const StatusMenuRow& row)
{
    QAction* action = nullptr;
    if (row.kind == StatusMenuRow::Kind::slider) {
        auto* widgetAction = new QWidgetAction(menu);
        auto* slider = new SliderMenuRow;
        // The widget action takes ownership of the slider, which is made without a parent.
        widgetAction->setDefaultWidget(slider);
        connect(slider, &SliderMenuRow::valueChanged, widgetAction, [this, widgetAction](double value) {
            emitTriggered(widgetAction, value);
        });
        action = widgetAction;
    } else {
        action = new QAction(menu);
        // The data is read when the row is triggered, so it is what the latest update stored.
        connect(action, &QAction::triggered, this, [this, action] { emitTriggered(action, action->data()); });
    }
    action->setObjectName(row.key);
    action->setProperty(kindProperty, static_cast<int>(row.kind));
    action->setSeparator(row.kind == StatusMenuRow::Kind::separator);
    if (row.kind == StatusMenuRow::Kind::submenu)
        action->setMenu(makeMenu(menu));
    return action;
}

void StatusMenu::update(QAction* action, const StatusMenuRow& row)
{
    action->setProperty(selectorProperty, row.action ? QVariant(static_cast<int>(*row.action)) : QVariant());
    // A slider row takes its label and value only. setValue emits nothing, so a refresh is not
    // mistaken for a move by the user.
    if (SliderMenuRow* slider = sliderOf(action)) {
        slider->setLabel(row.title);
        slider->setValue(row.sliderValue);
        return;
    }
    if (row.kind == StatusMenuRow::Kind::separator)
        return;
    // A menu reads "&" as the mark of a shortcut letter; doubled, it shows as itself (a pack's folder name).
    action->setText(QString(row.title).replace(u'&', QLatin1String("&&")));
    action->setEnabled(row.isEnabled);
    // No state means a plain row; false means a checkable row without its mark. Qt toggles a
    // checkable action on a click, and the next update puts back the row's state. setChecked does
    // not emit triggered, so this runs no action.
    action->setCheckable(row.state.has_value());
    action->setChecked(row.state.value_or(false));
    action->setShortcut(row.keyEquivalent);
    action->setData(row.representedObject);
    if (QMenu* submenu = action->menu()) {
        submenu->setTitle(row.title);
        reconcile(submenu, row.submenu);
    }
}

QMenu* StatusMenu::makeMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->installEventFilter(this);
    return menu;
}

bool StatusMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is dropped so that a keypad digit matches a shortcut written with the plain
    // digit.
    const QKeySequence keys(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    // The search starts at the top menu, so a key pressed in one submenu also finds rows outside
    // it.
    QAction* action = actionForKeys(m_menu.get(), keys);
    if (!action)
        return QObject::eventFilter(watched, event);
    // As a chosen row does, the key closes the menu before its action runs.
    closeMenus(m_menu.get());
    action->trigger();
    return true;
}

QAction* StatusMenu::actionForKeys(const QMenu* menu, const QKeySequence& keys) const
{
    for (QAction* action : menu->actions()) {
        // Skipping a disabled submenu row also skips the rows inside it. Otherwise the search goes
        // depth first and the first match wins.
        if (!action->isEnabled())
            continue;
        if (!action->shortcut().isEmpty() && action->shortcut() == keys)
            return action;
        if (const QMenu* submenu = action->menu())
            if (QAction* found = actionForKeys(submenu, keys))
                return found;
    }
    return nullptr;
}

void StatusMenu::closeMenus(QMenu* menu)
{
    // Submenus are hidden before the menu that opened them.
    for (QAction* action : menu->actions())
        if (QMenu* submenu = action->menu())
            closeMenus(submenu);
    menu->hide();
}

void StatusMenu::emitTriggered(QAction* action, const QVariant& value)
{
    const QVariant selector = action->property(selectorProperty);
    // A row without a selector triggers nothing.
    if (selector.isValid())
        emit triggered(static_cast<MenuSelector>(selector.toInt()), value);
}
