#pragma once

#include "engine/settings/SlapActionRule.h"
#include "engine/settings/SlapActionTrigger.h"
#include "ui/controls/Binding.h"

#include <QWidget>

class BonklyControlsView;
class SettingsStore;
class SlapActionRuleEditor;

// The Actions tab: one rule editor per force level, light, medium and hard, their parts in one column.
// Main thread.
class ActionsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit ActionsPage(BonklyControlsView& view, QWidget* parent = nullptr);

    // The trigger's rule in the store: read with rule(for:), written to its property, which stores the
    // JSON and posts "settingsChanged".
    static Binding<SlapActionRule> ruleBinding(SettingsStore& settings, SlapActionTrigger trigger);

    SlapActionRuleEditor* editor(SlapActionTrigger trigger) const;

private:
    QList<SlapActionRuleEditor*> m_editors;
};
