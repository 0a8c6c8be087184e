#pragma once

#include <QDialog>

class BonklyControlsView;

// The sheet that names and adds a new voice pack, shown window-modal over the dashboard while the controls
// view presents it. Main thread.
class VoicePackImportSheet final : public QDialog
{
    Q_OBJECT

public:
    explicit VoicePackImportSheet(BonklyControlsView& view, QWidget* parent = nullptr);

private:
    BonklyControlsView& m_view;
};
