#pragma once

#include "engine/settings/VoicePack.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

class BonklyControlsView;
class CustomDropdown;

// The Audio tab's page: the voice pack, dynamic volume and volume, the test sound, adding a voice pack from
// chosen files and opening the voice-packs folder. Main thread.
class AudioPage final : public QWidget
{
    Q_OBJECT

public:
    explicit AudioPage(BonklyControlsView& view, QWidget* parent = nullptr);

    CustomDropdown* voicePackDropdown() const { return m_voicePack; }

    // "Test Sound": a random clip of the current pack at the stored volume.
    void testSound();
    // "Add Voice Pack": the chosen files and a suggested name, then the import sheet; nothing on cancel.
    void chooseVoicePackFiles();
    // "Open Folder": the voice-packs folder (created first) in the file manager.
    void openVoicePacksFolder();

    // The display name of the one folder holding all the files, else "Custom Pack".
    static QString suggestedPackName(const QList<QUrl>& files);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeSettingsCard();
    QWidget* makeButtonsCard();
    // The packs on offer, listed afresh, and the selection among them.
    void showPacks();
    void showSelection();

    BonklyControlsView& m_view;
    CustomDropdown* m_voicePack = nullptr;
    QList<VoicePack> m_packs;
};
