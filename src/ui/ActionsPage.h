#pragma once

#include <QWidget>

class BonklyControlsView;

// The Actions tab's page of the dashboard. Main thread.
class ActionsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit ActionsPage(BonklyControlsView& view, QWidget* parent = nullptr);

private:
    BonklyControlsView& m_view;
};
