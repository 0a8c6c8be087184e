#pragma once

#include <QDialog>
#include <QString>

class BonklyControlsView;
class QLabel;
class QLineEdit;
class QPushButton;

// The sheet that names and adds a new voice pack, shown window-modal over the dashboard while the controls
// view presents it: the pack name bound to the view's import name, the number of files chosen, Cancel
// (Escape) and Add (Return, disabled for a blank name). Main thread.
class VoicePackImportSheet final : public QDialog
{
    Q_OBJECT

public:
    explicit VoicePackImportSheet(BonklyControlsView& view, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLabel* caption() const { return m_caption; }
    QPushButton* addButton() const { return m_add; }

    // Forgets the chosen files and the name and closes the sheet.
    void cancelImport();
    // Imports the chosen files under the typed name; on success selects and loads the new pack and closes
    // the sheet, on failure keeps everything and shows the alert.
    void importVoicePack();

    // "1 audio file selected", "3 audio files selected".
    static QString captionText(qsizetype fileCount);

    // Escape and the window's close button cancel the import.
    void reject() override;

private:
    void showName();
    void showFileCount();

    BonklyControlsView& m_view;
    QLineEdit* m_name;
    QLabel* m_caption;
    QPushButton* m_cancel;
    QPushButton* m_add;
};
