/*
 * Builds one rule editor per trigger and ties each to its own setting through a binding. A small
 * table of member pointers picks the setter and change signal for a trigger, so the same three
 * binding functions (read, write, observe) serve all of them.
 */
#include "ui/pages/ActionsPage.h"

#include "engine/settings/SettingsStore.h"
#include "ui/pages/BonklyControlsView.h"
#include "ui/pages/SlapActionRuleEditor.h"

#include <QVBoxLayout>

namespace {

struct RuleProperty
{
    void (SettingsStore::*set)(const SlapActionRule&);
    void (SettingsStore::*changed)();
};

RuleProperty ruleProperty(SlapActionTrigger trigger)
{
    switch (trigger) {
    case SlapActionTrigger::light:
        return {&SettingsStore::setLightSlapAction, &SettingsStore::lightSlapActionChanged};
    case SlapActionTrigger::medium:
        return {&SettingsStore::setMediumSlapAction, &SettingsStore::mediumSlapActionChanged};
    // Leaves the switch for the return below it, which gives the function a result on every path.
    case SlapActionTrigger::hard:
        break;
    }
    return {&SettingsStore::setHardSlapAction, &SettingsStore::hardSlapActionChanged};
}

} // namespace

ActionsPage::ActionsPage(BonklyControlsView& view, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (const SlapActionTrigger trigger : allCases<SlapActionTrigger>) {
        auto* editor = new SlapActionRuleEditor(
            trigger, ruleBinding(view.settings(), trigger), view.services().applicationChooser, this);
        column->addWidget(editor);
        m_editors.append(editor);
    }
}

Binding<SlapActionRule> ActionsPage::ruleBinding(SettingsStore& settings, SlapActionTrigger trigger)
{
    // The lambdas keep this plain pointer, so the store must outlive the binding.
    SettingsStore* store = &settings;
    const RuleProperty property = ruleProperty(trigger);
    return Binding<SlapActionRule>(
        [store, trigger] { return store->rule(trigger); },
        [store, property](const SlapActionRule& rule) { (store->*property.set)(rule); },
        [store, property](QObject* context, std::function<void()> onChange) {
            // With `context` as receiver, Qt drops the connection when that object is destroyed,
            // and `onChange` is not called after that.
            QObject::connect(store, property.changed, context, [onChange = std::move(onChange)] { onChange(); });
        });
}

SlapActionRuleEditor* ActionsPage::editor(SlapActionTrigger trigger) const
{
    // Editors were appended in `allCases` order, so that order must match the raw values used as
    // indexes here. An index outside the list gives null.
    return m_editors.value(rawValue(trigger));
}
