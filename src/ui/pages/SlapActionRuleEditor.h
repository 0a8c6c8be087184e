#pragma once

#include "engine/settings/SlapActionRule.h"
#include "engine/settings/SlapActionTrigger.h"
#include "ui/controls/Binding.h"

#include <QWidget>
#include <memory>
#include <optional>

class ApplicationChooser;
class Divider;
class QLabel;
class QLineEdit;
class QPushButton;
class SlapActionKindMenu;

// The rule of one force level: its heading with the kind menu, the kind's description, and the
// application row or the address field for the kinds that need one. It keeps no rule of its own: it
// shows what the binding reads, and every edit writes the whole rule back. Main thread.
class SlapActionRuleEditor final : public QWidget
{
    Q_OBJECT

public:
    SlapActionRuleEditor(SlapActionTrigger trigger,
                         Binding<SlapActionRule> rule,
                         std::shared_ptr<ApplicationChooser> chooser,
                         QWidget* parent = nullptr);

    SlapActionTrigger trigger() const { return m_trigger; }
    // Sets the kind and keeps both texts.
    void selectKind(SlapActionKind kind);
    // Runs the chooser; a chosen entry becomes the application path, a cancel changes nothing.
    void chooseApplication();

    // "Choose app" without a path; else the chooser's name for the entry, or the file name without extension.
    QString applicationName(const SlapActionRule& rule) const;
    static QString subtitle(SlapActionTrigger trigger);

    SlapActionKindMenu* kindMenu() const { return m_kindMenu; }
    QLabel* descriptionLabel() const { return m_description; }
    QWidget* applicationRow() const { return m_applicationRow; }
    QLabel* applicationNameLabel() const { return m_applicationName; }
    // The name in full; the label may show it shortened to its width.
    QString applicationNameText() const { return m_applicationNameText; }
    QPushButton* chooseButton() const { return m_chooseButton; }
    QLineEdit* addressField() const { return m_addressField; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeApplicationRow();
    void render();
    void elideApplicationName();

    SlapActionTrigger m_trigger;
    Binding<SlapActionRule> m_rule;
    std::shared_ptr<ApplicationChooser> m_chooser;
    SlapActionKindMenu* m_kindMenu;
    QLabel* m_description;
    Divider* m_applicationDivider;
    QWidget* m_applicationRow;
    QLabel* m_applicationName;
    std::optional<QString> m_applicationNamePath;
    QString m_applicationNameText;
    QPushButton* m_chooseButton;
    Divider* m_addressDivider;
    QLineEdit* m_addressField;
};
