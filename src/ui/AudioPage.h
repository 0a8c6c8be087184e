#pragma once

#include <QWidget>

class BonklyControlsView;

// The Audio tab's page of the dashboard. Main thread.
class AudioPage final : public QWidget
{
    Q_OBJECT

public:
    explicit AudioPage(BonklyControlsView& view, QWidget* parent = nullptr);

private:
    BonklyControlsView& m_view;
};
