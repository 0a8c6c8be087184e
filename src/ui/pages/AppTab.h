#pragma once

#include "common/EnumCases.h"

#include <QString>
#include <array>
#include <optional>

// The dashboard's tabs, left to right. The raw value is the tab's title and page heading.
enum class AppTab
{
    general,
    effects,
    actions,
    audio,
    codex
};

QString rawValue(AppTab tab);
// The symbol shown above the title in the tab bar.
QString icon(AppTab tab);
// The tab whose raw value is exactly `raw` (case-sensitive, untrimmed).
std::optional<AppTab> appTabFromRawValue(const QString& raw);

template <>
inline constexpr std::array allCases<AppTab> = {
    AppTab::general, AppTab::effects, AppTab::actions, AppTab::audio, AppTab::codex};
