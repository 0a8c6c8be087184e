/*
 * Lays out the audio settings and buttons, and keeps the voice-pack dropdown in step with the
 * packs on disk and the stored choice. `m_packs` and the dropdown's titles are filled together in
 * the same order, so a row number is an index into the list. A choice goes to the settings store,
 * whose change signal then updates the selection shown. Importing only gathers files and a name
 * here; the view holds them and opens the sheet.
 */
#include "ui/pages/AudioPage.h"

#include "engine/reactions/AudioPlayer.h"
#include "engine/settings/SettingsStore.h"
#include "ui/controls/CustomDropdown.h"
#include "ui/controls/CustomSlider.h"
#include "ui/controls/CustomToggle.h"
#include "ui/controls/GlassButton.h"
#include "ui/controls/GlassCard.h"
#include "ui/controls/SecondaryGlassButton.h"
#include "ui/pages/BonklyControlsView.h"
#include "ui/pages/PathWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QSet>
#include <QVBoxLayout>

AudioPage::AudioPage(BonklyControlsView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(makeSettingsCard());
    column->addWidget(makeButtonsCard());
    // Listing the packs scans every clip folder, so it happens when the page is shown, an import ends or the
    // voice-packs folder changes while the page is on screen; a change of the pack only moves the selection.
    connect(&m_view.settings(), &SettingsStore::voicePackChanged, this, &AudioPage::showSelection);
    // This signal comes when the sheet opens as well as when it closes; the rescan at closing is
    // the one that picks up a newly imported pack.
    connect(&m_view, &BonklyControlsView::isImportSheetPresentedChanged, this, &AudioPage::showPacks);
    if (AudioPlayer* player = m_view.services().audioPlayer) {
        auto* folder = new PathWatch(player->voicePacksDirectory(), this);
        // A change while the page is hidden can be ignored, because `showEvent` lists the packs
        // again.
        connect(folder, &PathWatch::changed, this, [this] {
            if (isVisible())
                showPacks();
        });
    }
    // Fills the dropdown before the page is first shown, so `voicePackDropdown()` has its titles
    // and selection from the start.
    showPacks();
}

QWidget* AudioPage::makeSettingsCard()
{
    auto* card = new GlassCard(this);
    m_voicePack = new CustomDropdown(QStringLiteral("Voice pack"), card);
    // The range check guards `at()`, which requires a valid index; a row outside the list leaves
    // the setting alone.
    connect(m_voicePack, &CustomDropdown::optionChosen, this, [this](int row) {
        if (row >= 0 && row < m_packs.size())
            m_view.settings().setVoicePack(m_packs.at(row));
    });
    card->addRow(m_voicePack);
    card->addDivider();

    auto* dynamicVolume = new CustomToggle(QStringLiteral("Dynamic volume"), std::nullopt, card);
    dynamicVolume->bind(Binding<bool>::property(m_view.settings(), "dynamicVolume"));
    card->addRow(dynamicVolume);
    card->addDivider();

    // The stored volume is 32-bit; the slider works in 64 bits.
    auto* volume = new CustomSlider(QStringLiteral("Volume"), 0, 1, card);
    // Edits are narrowed to float on the way in, so a value may read back slightly different: 0.7
    // is stored as about 0.69999999.
    volume->bind(Binding<float>::property(m_view.settings(), "volume")
                     .map<double>([](const float& stored) { return double(stored); },
                                  [](const double& edited) { return float(edited); }));
    card->addRow(volume);
    return card;
}

QWidget* AudioPage::makeButtonsCard()
{
    auto* card = new GlassCard(this);
    auto* test = new GlassButton(QStringLiteral("Test Sound"), QStringLiteral("play.fill"), card);
    connect(test, &QPushButton::clicked, this, &AudioPage::testSound);
    card->addRow(test);

    auto* row = new QWidget(card);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* add = new SecondaryGlassButton(QStringLiteral("Add Voice Pack"), QStringLiteral("plus"), row);
    auto* open = new SecondaryGlassButton(QStringLiteral("Open Folder"), QStringLiteral("folder"), row);
    layout->addWidget(add);
    layout->addWidget(open);
    connect(add, &QPushButton::clicked, this, &AudioPage::chooseVoicePackFiles);
    connect(open, &QPushButton::clicked, this, &AudioPage::openVoicePacksFolder);
    card->addRow(row);
    return card;
}

void AudioPage::showEvent(QShowEvent* event)
{
    showPacks();
    QWidget::showEvent(event);
}

void AudioPage::showPacks()
{
    AudioPlayer* player = m_view.services().audioPlayer;
    // Without a player the list is empty, and the dropdown still shows the stored pack's name.
    m_packs = player ? player->availablePacks() : QList<VoicePack>();
    QStringList titles;
    for (const VoicePack& pack : m_packs)
        titles.append(pack.displayName());
    m_voicePack->setTitles(titles);
    // Comes after the new titles, since the selected row must be counted in the new list.
    showSelection();
}

void AudioPage::showSelection()
{
    const VoicePack& selected = m_view.settings().voicePack();
    // `indexOf` gives -1 when the stored pack is not among those listed, for example after its
    // folder was removed. The name is passed separately, so it can still be shown without a
    // matching row.
    m_voicePack->setSelection(selected.displayName(), int(m_packs.indexOf(selected)));
}

void AudioPage::testSound()
{
    if (AudioPlayer* player = m_view.services().audioPlayer)
        player->playRandom(m_view.settings().volume());
}

void AudioPage::chooseVoicePackFiles()
{
    FileChooser::Request request{QStringLiteral("Choose Voice Pack Audio"),
                                 QStringLiteral("Choose"),
                                 QStringLiteral("Audio files"),
                                 {QStringLiteral("audio/")}};
    const std::optional<QList<QUrl>> files = m_view.services().fileChooser->chooseFiles(window(), request);
    // Only a cancelled chooser ends here, before any of the view's import values have been
    // touched.
    if (!files)
        return;
    m_view.setPendingImportURLs(*files);
    m_view.setImportPackName(suggestedPackName(*files));
    // Must come last: this call creates and opens the sheet at once, so the files and name have to
    // be in the view already.
    m_view.setIsImportSheetPresented(true);
}

void AudioPage::openVoicePacksFolder()
{
    AudioPlayer* player = m_view.services().audioPlayer;
    if (!player)
        return;
    // `mkpath` also creates missing parent folders and succeeds when the folder already exists, so
    // repeated clicks do no harm.
    QDir().mkpath(player->voicePacksDirectory());
    m_view.services().openFolder(QUrl::fromLocalFile(player->voicePacksDirectory()));
}

QString AudioPage::suggestedPackName(const QList<QUrl>& files)
{
    // A set collapses repeats: two files in `/music/Ouch` leave the single entry `Ouch`, which
    // becomes the suggestion in its display form. Files from `Ouch` and `Yell` leave two entries,
    // so the fixed name is used.
    QSet<QString> folders;
    for (const QUrl& file : files)
        folders.insert(QFileInfo(file.toLocalFile()).dir().dirName());
    // The size test comes first because `begin()` of an empty set must not be dereferenced. The
    // name is empty for files directly in the root folder.
    if (folders.size() == 1 && !folders.begin()->isEmpty())
        return VoicePack(*folders.begin()).displayName();
    return QStringLiteral("Custom Pack");
}
