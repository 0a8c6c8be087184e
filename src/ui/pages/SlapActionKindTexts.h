/*
 * Maps each action kind to fixed English wording: title names it in the pill, and summary explains
 * it under the rule's heading.
 */
#pragma once

#include "engine/settings/SlapActionKind.h"

#include <QString>

// What the interface calls each action kind: the title in the kind menu and the description line below.

inline QString title(SlapActionKind kind)
{
    // With no default label, compilers that check enum switches can warn when a new kind has no
    // title.
    switch (kind) {
    case SlapActionKind::none:
        return QStringLiteral("Do Nothing");
    case SlapActionKind::openApplication:
        return QStringLiteral("Open Application");
    case SlapActionKind::openWebsite:
        return QStringLiteral("Open Web Page");
    case SlapActionKind::hideAllApps:
        return QStringLiteral("Hide All Apps");
    case SlapActionKind::closeAllAppsDangerous:
        return QStringLiteral("Close All Apps");
    }
    return {};
}

inline QString summary(SlapActionKind kind)
{
    switch (kind) {
    case SlapActionKind::none:
        return QStringLiteral("Only Bonkly's sound and effects run.");
    case SlapActionKind::openApplication:
        return QStringLiteral("Launches or focuses the selected app.");
    case SlapActionKind::openWebsite:
        return QStringLiteral("Opens the saved URL in the default browser.");
    case SlapActionKind::hideAllApps:
        return QStringLiteral("Hides visible apps without quitting them.");
    case SlapActionKind::closeAllAppsDangerous:
        return QStringLiteral("Quits visible apps. Unsaved documents may ask first.");
    }
    // A value outside the listed cases gets an empty string, so the editor would show a blank
    // description.
    return {};
}
