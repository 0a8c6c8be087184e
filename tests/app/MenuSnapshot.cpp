/*
 * Walks a menu depth first and turns each action into one line of text. describe() words a single
 * row from the action's state, and append() adds the row and then calls itself for a submenu with
 * a deeper indent, so rows keep their menu order.
 */
#include "MenuSnapshot.h"

#include "app/SliderMenuRow.h"

#include <QAction>
#include <QMenu>
#include <QWidgetAction>
#include <cstdio>

namespace {

QString describe(QAction* action)
{
    if (action->isSeparator())
        return QStringLiteral("---");
    if (auto* widgetAction = qobject_cast<QWidgetAction*>(action)) {
        const auto* slider = qobject_cast<SliderMenuRow*>(widgetAction->defaultWidget());
        char value[32];
        // Three decimals hide floating point noise, so a slider at 0.8 reads "0.800".
        std::snprintf(value, sizeof value, "%.3f", slider->value());
        return QStringLiteral("<slider> ") + slider->label() + QStringLiteral(" = ") + QString::fromLatin1(value);
    }
    QString line;
    if (!action->isEnabled())
        line += QStringLiteral("(disabled) ");
    if (action->isCheckable())
        line += action->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ");
    line += action->text();
    // Only marks the row; append() adds the submenu's own rows below it.
    if (action->menu())
        line += QStringLiteral(" >");
    if (!action->shortcut().isEmpty())
        line += QStringLiteral("  ") + action->shortcut().toString();
    return line;
}

void append(QStringList& lines, const QMenu& menu, const QString& indent)
{
    for (QAction* action : menu.actions()) {
        lines << indent + describe(action);
        if (QMenu* submenu = action->menu())
            append(lines, *submenu, indent + QStringLiteral("  "));
    }
}

} // namespace

QStringList menuSnapshot(const QMenu& menu)
{
    QStringList lines;
    append(lines, menu, QString());
    return lines;
}
