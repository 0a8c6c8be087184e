#pragma once

#include "agent/CodexHookInstallState.h"
#include "app/StatusMenuRow.h"
#include "engine/settings/VoicePack.h"

#include <QList>
#include <QString>
#include <vector>

class SettingsStore;

// The status item's title and the rows of its menu, derived from the stored settings alone, so what the
// menu shows is always the stored state. Main thread.
class StatusMenuContent
{
public:
    // "👋", or "👋 " and the slap count when the count is shown.
    static QString title(const SettingsStore& settings);
    // "Volume: 80%": the volume times 100 in single precision, truncated toward zero.
    static QString volumeLabel(float volume);
    // Every row in menu order. The install state is asked twice, once for each hook row, as each row
    // reads the agent's configuration on its own.
    static std::vector<StatusMenuRow> rows(const SettingsStore& settings,
                                           const QList<VoicePack>& packs,
                                           CodexHookInstallState installRowState,
                                           CodexHookInstallState removeRowState);
};
