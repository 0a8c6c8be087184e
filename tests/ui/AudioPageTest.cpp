/*
 * Tests the Audio page from the file chooser to the player, with real files below a temporary HOME
 * and an output that records instead of sounding. AudioPageHarness wires one AudioPlayer into both
 * the controller and the page. Chosen files become the view's pending import, the sheet edits the
 * pack name, and a successful import writes the pack, selects it in the settings and loads it. The
 * last tests cover the file dialog itself: its filter, its start folder and its accept button.
 */
#include "ui/pages/AudioPage.h"

#include "ControllerHarness.h"
#include "RecordingOutput.h"
#include "engine/controller/AudioPlayerAdapter.h"
#include "engine/reactions/AudioPlayer.h"
#include "support/QtPrinters.h"
#include "ui/controls/CustomDropdown.h"
#include "ui/controls/CustomSlider.h"
#include "ui/controls/DropdownPill.h"
#include "ui/pages/BonklyControlsView.h"
#include "ui/pages/DashboardContext.h"
#include "ui/pages/DialogFileChooser.h"
#include "ui/pages/VoicePackImportSheet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Answers every request with the files it was given, or as a cancel; remembers what it was asked.
class FixedFileChooser final : public FileChooser
{
public:
    // Returns at once, so no modal loop runs and a test can go on in the next line.
    std::optional<QList<QUrl>> chooseFiles(QWidget*, const Request& request) override
    {
        requests.push_back(request);
        return answer;
    }

    // No value stands for a cancelled dialog, which is also the state before a test sets an
    // answer.
    std::optional<QList<QUrl>> answer;
    std::vector<Request> requests;
};

// The Audio page in a controls view over a controller whose clip player is a real one in the same
// temporary HOME (its built-in "pain" pack in HOME/app/resources), as in the program: the page and the
// controller share that one player, so what the page loads is what a slap plays.
struct AudioPageHarness
{
    // Members are destroyed in reverse order: the view goes first, then the context it refers to,
    // then the harness, and this output last. Keep that order when adding members.
    RecordingOutput output; // outlives the player, which the controller owns
    ControllerHarness harness;
    AudioPlayer* player = nullptr;
    std::shared_ptr<FixedFileChooser> chooser = std::make_shared<FixedFileChooser>();
    std::vector<QUrl> openedFolders;
    std::unique_ptr<DashboardContext> context;
    std::unique_ptr<BonklyControlsView> view;

    AudioPageHarness()
    {
        // The built-in pack is written before the player that is given this folder is created.
        writeClip(harness.home.filePath("app/resources/pain/01.wav"));
        auto adapter = std::make_unique<AudioPlayerAdapter>(harness.home.filePath("app/resources"),
                                                            harness.home.dataHome(),
                                                            harness.home.path(),
                                                            output,
                                                            harness.clock);
        // The pointer is taken before the adapter is moved away. Moving the unique_ptr hands over
        // ownership but leaves the adapter where it is, so the pointer stays valid.
        player = &adapter->player();
        harness.parts.parts.audioPlayer = std::move(adapter);
        DashboardServices services;
        // The page gets a plain pointer to the player, which stays with the controller.
        services.audioPlayer = player;
        services.fileChooser = chooser;
        // Records the folder instead of opening a file manager.
        services.openFolder = [this](const QUrl& folder) { openedFolders.push_back(folder); };
        // build() is called here, after audioPlayer was put in the parts, so the controller is
        // made with this player and not another one.
        context =
            std::make_unique<DashboardContext>(DashboardContext{harness.settings,
                                                                harness.build(),
                                                                harness.notifications,
                                                                {harness.home.path(), harness.home.dataHome(), 47777},
                                                                services});
        view = std::make_unique<BonklyControlsView>(*context, AppTab::audio);
        view->resize(560, 600);
        view->show();
    }

    // Dereferences the cast without a check, so the view must have an ActionsPage-like counterpart
    // of type AudioPage under this tab.
    AudioPage& page() const { return *qobject_cast<AudioPage*>(view->page(AppTab::audio)); }

    // Files below HOME/<folder>, written there.
    QList<QUrl> files(const QString& folder, const QStringList& names) const
    {
        QList<QUrl> urls;
        for (const QString& name : names) {
            const QString path = harness.home.filePath(folder + "/" + name);
            // A .wav name gets a real clip and other names a file holding just "x", which is
            // enough for a file that the import should turn down. The void casts give both
            // branches the same type.
            name.endsWith(".wav") ? void(writeClip(path)) : void(harness.home.writeFile(folder + "/" + name, "x"));
            urls.append(QUrl::fromLocalFile(path));
        }
        return urls;
    }

    // Runs the page's own path through the chooser, so the sheet opens as it would after a click.
    // The files may not be empty if a test then uses the sheet.
    void choose(const QList<QUrl>& files)
    {
        chooser->answer = files;
        page().chooseVoicePackFiles();
    }
};

} // namespace

TEST(AudioPage, SuggestsTheNameOfTheFilesFolder)
{
    struct Case
    {
        const char* name;
        QList<QUrl> files;
        const char* suggested;
    };
    // The paths need not exist: the name is worked out from the URLs alone.
    const auto file = [](const char* path) { return QUrl::fromLocalFile(QString::fromUtf8(path)); };
    const Case cases[] = {
        {"one folder", {file("/m/my_clips/a.wav"), file("/m/my_clips/b.wav"), file("/m/my_clips/c.wav")}, "My Clips"},
        {"an alias of a built-in pack", {file("/m/punch/a.wav")}, "Combo Hit"},
        {"two folders", {file("/m/one/a.wav"), file("/m/two/b.wav")}, "Custom Pack"},
        {"the root folder", {file("/a.wav")}, "Custom Pack"},
        {"no files", {}, "Custom Pack"},
    };
    // A single shared folder gives the name, with "my_clips" turned into "My Clips" and "punch"
    // mapped to the title of the pack it stands for. Files from different folders, a folder
    // without a name and an empty list fall back to "Custom Pack".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AudioPage::suggestedPackName(c.files), c.suggested);
    }
}

TEST(AudioPage, CaptionCountsTheFiles)
{
    EXPECT_EQ(VoicePackImportSheet::captionText(0), "0 audio files selected");
    // One is the only count here that takes the singular; zero takes the plural.
    EXPECT_EQ(VoicePackImportSheet::captionText(1), "1 audio file selected");
    EXPECT_EQ(VoicePackImportSheet::captionText(2), "2 audio files selected");
    EXPECT_EQ(VoicePackImportSheet::captionText(101), "101 audio files selected");
}

TEST(AudioPage, ChoosingFilesOpensTheSheetAndCancelForgetsThem)
{
    AudioPageHarness h;
    // The cancelled case runs first, while no import is pending, so a sheet that opened by mistake
    // would show.
    h.chooser->answer = std::nullopt;
    h.page().chooseVoicePackFiles();
    ASSERT_EQ(h.chooser->requests.size(), 1u);
    EXPECT_EQ(h.chooser->requests[0].title, "Choose Voice Pack Audio");
    EXPECT_EQ(h.chooser->requests[0].prompt, "Choose");
    EXPECT_FALSE(h.view->isImportSheetPresented()) << "a cancelled chooser changes nothing";

    // The underscore in the folder name lets the checks tell the suggested title from the raw
    // name.
    const QList<QUrl> files = h.files("Music/my_clips", {"a.wav", "b.wav"});
    h.choose(files);
    EXPECT_EQ(h.view->pendingImportURLs(), files);
    EXPECT_EQ(h.view->importPackName(), "My Clips");
    ASSERT_TRUE(h.view->isImportSheetPresented());
    VoicePackImportSheet* sheet = h.view->importSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->nameField()->text(), "My Clips");
    EXPECT_EQ(sheet->caption()->text(), "2 audio files selected");

    struct Case
    {
        const char* typed;
        bool enabled;
    };
    // Spaces, tabs and newlines alone do not count as a name, while " x " does.
    for (const Case& c :
         {Case{"   ", false}, Case{"\n\t ", false}, Case{"", false}, Case{"x", true}, Case{" x ", true}}) {
        SCOPED_TRACE(c.typed);
        // Set through the view and read from the sheet: this is the direction from the stored name
        // to the field. Typing below covers the other one.
        h.view->setImportPackName(QString::fromUtf8(c.typed));
        EXPECT_EQ(sheet->nameField()->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(sheet->addButton()->isEnabled(), c.enabled);
    }
    // Cleared first, because the field still holds " x " from the last case and the keys would be
    // added to it.
    sheet->nameField()->clear();
    QTest::keyClicks(sheet->nameField(), "Take 2");
    EXPECT_EQ(h.view->importPackName(), "Take 2") << "typing edits the view's name";
    EXPECT_TRUE(sheet->addButton()->isDefault()) << "Return adds";

    // Cancelling drops the files as well as the name, so the next import starts empty.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(h.view->isImportSheetPresented());
    EXPECT_TRUE(h.view->pendingImportURLs().isEmpty());
    EXPECT_TRUE(h.view->importPackName().isEmpty());
}

TEST(AudioPage, AFailedImportKeepsTheSheetAndItsValues)
{
    AudioPageHarness h;
    // The only file is a text file, so nothing is left to import and the attempt fails.
    const QList<QUrl> files = h.files("Music/notes", {"notes.txt"});
    h.choose(files);
    // Called directly on the sheet, which takes the same import step without depending on a button
    // or key.
    h.view->importSheet()->importVoicePack();

    EXPECT_EQ(h.view->importErrorMessage(), "Choose at least one MP3, WAV, M4A, AIFF, or AIF file.");
    ASSERT_TRUE(h.view->importAlert());
    EXPECT_EQ(h.view->importAlert()->text(), "Couldn’t Import Voice Pack");
    EXPECT_EQ(h.view->importAlert()->informativeText(), "Choose at least one MP3, WAV, M4A, AIFF, or AIF file.");
    // The sheet stays open with its files and name, so the user can correct the choice and try
    // again.
    EXPECT_TRUE(h.view->isImportSheetPresented());
    EXPECT_EQ(h.view->pendingImportURLs(), files);
    EXPECT_EQ(h.view->importPackName(), "Notes");
    // A failed import must not switch the voice pack setting.
    EXPECT_EQ(h.harness.settings.voicePack(), VoicePack("sexy"));
}

TEST(AudioPage, ASuccessfulImportSelectsAndLoadsTheNewPack)
{
    AudioPageHarness h;
    // The files are handed over out of order so that the sorting below is visible.
    h.choose(h.files("Music/takes", {"b.wav", "a.wav"}));
    // Removes the suggested name, to which the typed keys would otherwise be added.
    h.view->importSheet()->nameField()->setText(QString());
    QTest::keyClicks(h.view->importSheet()->nameField(), "My Pack");
    // Forgets what was loaded earlier, so the check below sees only what the import loads.
    h.output.loaded.clear();
    // Return in the name field triggers the default button, the keyboard way to add the pack.
    QTest::keyClick(h.view->importSheet()->nameField(), Qt::Key_Return);

    EXPECT_EQ(h.harness.settings.voicePack(), VoicePack("my-pack"));
    EXPECT_EQ(h.player->currentPack(), VoicePack("my-pack")) << "loaded into the controller's player";
    // The clips are sorted by name and numbered from zero: b.wav and a.wav become 00_a.wav and
    // 01_b.wav. The title "My Pack" becomes the folder my-pack.
    EXPECT_EQ(h.output.loaded, (std::vector<QString>{"00_a.wav", "01_b.wav"}));
    EXPECT_TRUE(QFileInfo::exists(h.harness.home.filePath(".local/share/Bonkly/VoicePacks/my-pack/00_a.wav")));
    EXPECT_FALSE(h.view->isImportSheetPresented());
    EXPECT_TRUE(h.view->pendingImportURLs().isEmpty());
    EXPECT_TRUE(h.view->importPackName().isEmpty());
    EXPECT_FALSE(h.view->importErrorMessage());
    EXPECT_EQ(h.page().voicePackDropdown()->selectedTitle(), "My Pack");
}

TEST(AudioPage, ControlsWriteTheirSettingsAndButtonsAct)
{
    AudioPageHarness h;
    CustomDropdown* packs = h.page().voicePackDropdown();
    EXPECT_EQ(packs->selectedTitle(), "Moun") << "the stored pack, even when it has no clips here";
    // Emits the control's signal directly, so the test needs no popup. Option 0 is the built-in
    // pain pack that the harness wrote.
    emit packs->optionChosen(0);
    EXPECT_EQ(h.harness.settings.voicePack(), VoicePack("pain"));
    EXPECT_EQ(packs->selectedTitle(), "Pain");

    CustomSlider* volume = h.page().findChild<CustomSlider*>();
    ASSERT_TRUE(volume);
    // 0.5 is exact in both float and double, so the comparison below can be strict.
    emit volume->valueEdited(0.5);
    EXPECT_EQ(h.harness.settings.volume(), 0.5f);
    // Switched on to show that the test sound ignores it.
    h.harness.settings.setDynamicVolume(true);
    // The program loads a chosen pack on the settings change.
    h.player->loadPack(VoicePack("pain"));
    h.page().testSound();
    ASSERT_EQ(h.output.plays->size(), 1u);
    EXPECT_EQ(h.output.plays->at(0).file, "01.wav");
    EXPECT_EQ(h.output.plays->at(0).volume, 0.5f) << "the stored volume; dynamic volume does not apply";

    // The folder is removed first, so its presence afterwards can come only from
    // openVoicePacksFolder().
    QDir(h.player->voicePacksDirectory()).removeRecursively();
    h.page().openVoicePacksFolder();
    EXPECT_TRUE(QFileInfo(h.player->voicePacksDirectory()).isDir()) << "created before it is opened";
    EXPECT_EQ(h.openedFolders, std::vector<QUrl>{QUrl::fromLocalFile(h.player->voicePacksDirectory())});
}

TEST(AudioPage, VolumeShowsTheStoredFloatAsTheMenuDoes)
{
    struct Case
    {
        float volume;
        const char* percent;
    };
    // Widened to double, a stored 0.7 is 0.69999998…; it still reads 70, as in the menu's volume row.
    const Case cases[] = {
        {0.7f, "70%"}, {0.07f, "7%"}, {0.29f, "29%"}, {0.57f, "57%"}, {0.999f, "99%"}, {0.0f, "0%"}, {1.0f, "100%"}};
    AudioPageHarness h;
    CustomSlider* volume = h.page().findChild<CustomSlider*>();
    ASSERT_TRUE(volume);
    // Plain truncation of the widened value fails for 0.29, since 0.28999999 times 100 gives 28.
    // Rounding to the nearest percent fails for 0.999, which must read 99 and not 100. The cases
    // hold the text between these two.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        // The slider has to follow a change made in the settings, not just its own edits.
        h.harness.settings.setVolume(c.volume);
        EXPECT_EQ(volume->percentText(), QString::fromLatin1(c.percent));
    }
}

TEST(AudioPage, TheDialogOffersAudioFilesOnly)
{
    // The request asks for a media type prefix, and the filter must spell it out as file name
    // patterns.
    const QString filter =
        DialogFileChooser::nameFilter({"Choose Voice Pack Audio", "Choose", "Audio files", {QStringLiteral("audio/")}});
    EXPECT_TRUE(filter.startsWith("Audio files (")) << filter.toStdString();
    // The character after the pattern is checked too. Otherwise "*.aif" would be found inside
    // "*.aiff" and its own absence would go unnoticed.
    for (const char* pattern : {"*.mp3", "*.wav", "*.m4a", "*.aiff", "*.aif"})
        EXPECT_TRUE(filter.contains(QString(pattern) + ' ') || filter.contains(QString(pattern) + ')')) << pattern;
    EXPECT_FALSE(filter.contains("*.png"));
}

TEST(AudioPage, APackFolderAddedWhileThePageIsShownIsOfferedWithoutASettingsChange)
{
    AudioPageHarness h;
    // The pill is fetched once and reopened on later calls.
    DropdownPill* pill = h.page().voicePackDropdown()->pill();
    // Opens the menu, copies its titles and closes it again, so successive calls show what a user
    // would be offered at that moment.
    const auto offered = [pill] {
        pill->showPopup();
        QStringList titles;
        for (const QAction* action : pill->openMenu()->actions())
            titles.append(action->text());
        pill->hidePopup();
        return titles;
    };
    // Makes sure that the pack is absent before it is added, so its later appearance means
    // something.
    ASSERT_FALSE(offered().contains("Zeta"));

    // The pack is built elsewhere and then renamed into place, so it appears with its clip already
    // inside. The target's parent must exist for the rename to work.
    writeClip(h.harness.home.filePath("staging/zeta/01.wav"));
    QDir().mkpath(h.player->voicePacksDirectory());
    ASSERT_TRUE(QDir().rename(h.harness.home.filePath("staging/zeta"), h.player->voicePacksDirectory() + "/zeta"));
    // qWaitFor() processes events between tries, so a notice about the changed folder can be
    // delivered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return offered().contains("Zeta"); }, 10000));
}

TEST(DialogFileChooser, StartsInTheMusicFolderElseHome)
{
    struct Case
    {
        const char* name;
        const char* folder;   // created below HOME, or none
        const char* userDirs; // user-dirs.dirs in XDG_CONFIG_HOME, or none
        const char* expected; // below HOME
    };
    const Case cases[] = {
        {"Music", "Music", nullptr, "Music"},
        {"no Music folder", nullptr, nullptr, ""},
        {"the desktop's own music folder", "Tunes", "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n", "Tunes"},
        {"a music folder that is gone", nullptr, "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n", ""},
    };
    // A fresh TempHome for each case keeps folders and configuration from reaching the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        if (c.folder)
            QDir().mkpath(home.filePath(c.folder));
        // writeFile() is given a path below HOME, so the absolute configuration path is made
        // relative first.
        if (c.userDirs)
            home.writeFile(QDir(home.path()).relativeFilePath(home.configHome() + "/user-dirs.dirs"), c.userDirs);
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link.
        EXPECT_EQ(QDir(DialogFileChooser::startFolder()).canonicalPath(),
                  QDir(home.filePath(c.expected)).canonicalPath());
    }
}

TEST(DialogFileChooser, TheAcceptButtonKeepsItsPromptInFolders)
{
    TempHome home;
    // Albums holds both a folder and a file, so the dialog has something to show after entering
    // it.
    QDir().mkpath(home.filePath("Music/Albums/Live"));
    home.writeFile("Music/Albums/a.wav", "x");
    QString startedIn;
    QStringList labels;
    // Queued before chooseFiles(), which blocks: the steps run inside the dialog's own loop.
    // Variables are captured by reference and outlive that loop.
    QTimer::singleShot(0, [&] {
        // Whatever fails below, the dialog closes, so the chooser returns.
        const auto closeDialogs = qScopeGuard([] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* open = qobject_cast<QFileDialog*>(window); open && open->isVisible())
                    open->reject();
            }
        });
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        startedIn = dialog->directory().absolutePath();
        QPushButton* accept = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(accept && name);
        // Pending events are processed first, so a label change that the dialog has queued is in
        // place before the text is read.
        const auto label = [&] {
            QCoreApplication::processEvents();
            labels.append(accept->text());
        };
        label();
        // A folder typed or selected, then entered, as a user does with the keyboard.
        QTest::keyClicks(name, home.filePath("Music/Albums"));
        label();
        // Return on a folder enters it rather than accepting it, so the dialog stays open for the
        // next reading.
        QTest::keyClick(name, Qt::Key_Return);
        label();
        dialog->selectFile(home.filePath("Music/Albums/Live"));
        label();
    });
    DialogFileChooser chooser;
    const auto chosen = chooser.chooseFiles(nullptr, {"Choose Voice Pack Audio", "Choose", "Audio files", {"audio/"}});

    // The guard rejected the dialog, which counts as a cancel and gives no value.
    EXPECT_FALSE(chosen);
    EXPECT_EQ(QDir(startedIn).canonicalPath(), QDir(home.filePath("Music")).canonicalPath());
    // The four readings are taken on opening, with a folder typed, after entering it and with a
    // subfolder selected. Joined into one string, a failure shows which of them differs.
    EXPECT_EQ(labels.join(u'|'), QStringLiteral("Choose|Choose|Choose|Choose"));
}
