/*
 * Searches the widgets under a root, at any depth, for the first exact title match.
 */
#include "ToggleTitled.h"

#include "ui/controls/CustomToggle.h"

#include <QWidget>

CustomToggle* toggleTitled(const QWidget& root, const QString& title)
{
    for (CustomToggle* toggle : root.findChildren<CustomToggle*>()) {
        if (toggle->title() == title)
            return toggle;
    }
    return nullptr;
}
