/*
 * Maps each dashboard tab to its title and symbol name, and a title back to its tab. The titles
 * are lookup keys as well as display text, so rewording one also changes which string finds that
 * tab.
 */
#include "ui/pages/AppTab.h"

QString rawValue(AppTab tab)
{
    switch (tab) {
    case AppTab::general:
        return QStringLiteral("General");
    case AppTab::effects:
        return QStringLiteral("Effects");
    case AppTab::actions:
        return QStringLiteral("Actions");
    case AppTab::audio:
        return QStringLiteral("Audio");
    case AppTab::codex:
        return QStringLiteral("Codex");
    }
    // Reached only by a value outside the enum; without a `default`, compilers can warn when a new
    // tab lacks a case.
    return {};
}

QString icon(AppTab tab)
{
    switch (tab) {
    case AppTab::general:
        return QStringLiteral("slider.horizontal.3");
    case AppTab::effects:
        return QStringLiteral("sparkles");
    case AppTab::actions:
        return QStringLiteral("bolt.fill");
    case AppTab::audio:
        return QStringLiteral("speaker.wave.3.fill");
    case AppTab::codex:
        return QStringLiteral("terminal.fill");
    }
    return {};
}

std::optional<AppTab> appTabFromRawValue(const QString& raw)
{
    return fromRawValue<AppTab>(raw);
}
