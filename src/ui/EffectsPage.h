#pragma once

#include <QWidget>

class BonklyControlsView;

// The Effects tab's page of the dashboard. Main thread.
class EffectsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit EffectsPage(BonklyControlsView& view, QWidget* parent = nullptr);

private:
    BonklyControlsView& m_view;
};
