#pragma once

#include "ui/controls/Binding.h"

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;
class ToggleSwitch;

// A settings row: title, optional wrapping subtitle, and a switch on the right. It shows the value it is
// given and reports edits with `isOnEdited`; `bind` ties both to a binding. Main thread.
class CustomToggle final : public QWidget
{
    Q_OBJECT

public:
    CustomToggle(const QString& title, const std::optional<QString>& subtitle, QWidget* parent = nullptr);

    bool isOn() const;
    void setIsOn(bool isOn);
    void bind(const Binding<bool>& isOn);

    QString title() const;
    std::optional<QString> subtitle() const;
    // Shows, replaces or removes the subtitle.
    void setSubtitle(const std::optional<QString>& subtitle);
    ToggleSwitch* toggleSwitch() const { return m_switch; }

signals:
    void isOnEdited(bool isOn);

private:
    QLabel* m_title;
    QVBoxLayout* m_texts;
    QLabel* m_subtitle = nullptr;
    ToggleSwitch* m_switch;
};
