#pragma once

#include <QWidget>

class BonklyControlsView;

// The Codex tab's page of the dashboard. Main thread.
class CodexPage final : public QWidget
{
    Q_OBJECT

public:
    explicit CodexPage(BonklyControlsView& view, QWidget* parent = nullptr);

private:
    BonklyControlsView& m_view;
};
