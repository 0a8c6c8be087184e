#pragma once

#include "app/MenuSelector.h"

#include <QKeySequence>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// One row of the status menu as the settings describe it; the menu turns rows into actions.
struct StatusMenuRow
{
    enum class Kind
    {
        item,
        separator,
        submenu,
        slider
    };

    Kind kind = Kind::item;
    // Identity across rebuilds: a row with the same key is updated in place rather than replaced.
    QString key;
    // A slider row's label.
    QString title;
    QKeySequence keyEquivalent;
    std::optional<MenuSelector> action;
    // Checkmark rows have a state; others have none.
    std::optional<bool> state;
    bool isEnabled = true;
    // What a choice row hands its action: a voice-pack identifier, a raw value or a cooldown.
    QVariant representedObject;
    double sliderValue = 0.0;
    std::vector<StatusMenuRow> submenu;
};
