#pragma once

#include "engine/settings/CooldownOption.h"

#include <QString>
#include <QWidget>

class BonklyControlsView;
class DigitsLabel;
class QLabel;

// The General tab: the three switches, sensitivity and cooldown, the slap count with Reset, and what the
// sensor needs, or why it does not work. Every control writes its setting at once. Main thread.
class GeneralPage final : public QWidget
{
    Q_OBJECT

public:
    explicit GeneralPage(BonklyControlsView& view, QWidget* parent = nullptr);

    // The dropdown's reading of a stored cooldown: an exact option, else medium.
    static CooldownOption cooldownOption(double seconds);

private:
    QWidget* makeSwitchCard();
    QWidget* makeDetectionCard();
    QWidget* makeCountCard();
    QWidget* makeRequirementCard();
    void showCount();
    void showRequirement();

    BonklyControlsView& m_view;
    DigitsLabel* m_count = nullptr;
    QLabel* m_requirement = nullptr;
};
