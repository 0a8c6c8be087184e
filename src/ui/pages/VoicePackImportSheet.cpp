/*
 * Names a batch of chosen audio files and imports them as a voice pack. The view holds the name,
 * the files and the presented flag; the sheet writes to it and redraws from its change signals, so
 * both stay in step. Cancel, Escape and a successful import all end in cancelImport, which empties
 * that state.
 */
#include "ui/pages/VoicePackImportSheet.h"

#include "engine/reactions/AudioPlayer.h"
#include "engine/settings/SettingsStore.h"
#include "ui/controls/Theme.h"
#include "ui/pages/BonklyControlsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VoicePackImportSheet::VoicePackImportSheet(BonklyControlsView& view, QWidget* parent)
    : QDialog(parent)
    , m_view(view)
    , m_name(new QLineEdit(this))
    , m_caption(new QLabel(this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
    , m_add(new QPushButton(QStringLiteral("Add"), this))
{
    setWindowTitle(QStringLiteral("Add Voice Pack"));
    setFixedWidth(360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto* title = new QLabel(QStringLiteral("Add Voice Pack"), this);
    title->setFont(Theme::font(17, QFont::DemiBold));
    column->addWidget(title);

    m_name->setPlaceholderText(QStringLiteral("Pack name"));
    column->addWidget(m_name);

    Theme::setTextColour(m_caption, Theme::textSecondary());
    m_caption->setFont(Theme::font(12, QFont::Normal));
    column->addWidget(m_caption);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_add);
    column->addLayout(buttons);
    // Return presses the default button; Escape reaches reject().
    m_cancel->setAutoDefault(false);
    m_add->setDefault(true);

    connect(m_cancel, &QPushButton::clicked, this, &VoicePackImportSheet::cancelImport);
    connect(m_add, &QPushButton::clicked, this, &VoicePackImportSheet::importVoicePack);
    // Typing goes to the view and returns through importPackNameChanged to showName, which also
    // decides whether Add is enabled.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_view.setImportPackName(text); });
    connect(&m_view, &BonklyControlsView::importPackNameChanged, this, &VoicePackImportSheet::showName);
    connect(&m_view, &BonklyControlsView::pendingImportURLsChanged, this, &VoicePackImportSheet::showFileCount);
    showName();
    showFileCount();
}

QString VoicePackImportSheet::captionText(qsizetype fileCount)
{
    return QString::number(fileCount) + QStringLiteral(" audio ") +
           (fileCount == 1 ? QStringLiteral("file") : QStringLiteral("files")) + QStringLiteral(" selected");
}

void VoicePackImportSheet::showName()
{
    // Equal text is left alone, since setText would move the cursor to the end while the user
    // types.
    if (m_name->text() != m_view.importPackName())
        m_name->setText(m_view.importPackName());
    // A name of spaces trims to nothing and keeps Add disabled.
    m_add->setEnabled(!m_view.importPackName().trimmed().isEmpty());
}

void VoicePackImportSheet::showFileCount()
{
    m_caption->setText(captionText(m_view.pendingImportURLs().size()));
}

// QDialog::reject is not called, so this does not hide the dialog itself; closing rests on the
// view acting on the cleared flag.
void VoicePackImportSheet::reject()
{
    cancelImport();
}

void VoicePackImportSheet::cancelImport()
{
    m_view.setPendingImportURLs({});
    m_view.setImportPackName(QString());
    // Cleared last, so the files and name are already gone when the view learns that the sheet
    // should close.
    m_view.setIsImportSheetPresented(false);
}

void VoicePackImportSheet::importVoicePack()
{
    AudioPlayer* player = m_view.services().audioPlayer;
    // Repeats the button's blank-name test, since this method is public and can be called without
    // the button.
    if (!player || m_view.importPackName().trimmed().isEmpty())
        return;
    QStringList files;
    for (const QUrl& url : m_view.pendingImportURLs())
        files.append(url.toLocalFile());
    const AudioPlayer::ImportResult result = player->importVoicePack(m_view.importPackName(), files);
    if (!result.pack) {
        // Returning before cancelImport keeps the name and files for another attempt.
        m_view.setImportErrorMessage(result.errorDescription);
        return;
    }
    m_view.settings().setVoicePack(*result.pack);
    player->loadPack(*result.pack);
    cancelImport();
}
