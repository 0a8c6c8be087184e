/*
 * Asks for files with a QFileDialog that is built afresh for each request and runs modally until
 * the user decides. The filter text and the opening folder come from two static helpers, and the
 * request's prompt is put back on the accept button by queued slots while the dialog runs.
 * Cancelling gives nullopt rather than an empty list, so a caller can tell the two apart.
 */
#include "ui/pages/DialogFileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>

// Patterns can belong to several MIME types, so the set lets each through once. Sorting makes the
// text independent of the database's order: "*.wav" and "*.mp3" under "Audio files" give "Audio
// files (*.mp3 *.wav)".
QString DialogFileChooser::nameFilter(const Request& request)
{
    QSet<QString> seen;
    QStringList patterns;
    for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
        const bool offered = std::any_of(request.mimeTypeGroup.begin(),
                                         request.mimeTypeGroup.end(),
                                         [&](const QString& group) { return type.name().startsWith(group); });
        if (!offered)
            continue;
        for (const QString& pattern : type.globPatterns()) {
            if (!seen.contains(pattern)) {
                seen.insert(pattern);
                patterns.append(pattern);
            }
        }
    }
    patterns.sort();
    return request.filterName + " (" + patterns.join(u' ') + ")";
}

// Qt may name a Music folder that does not exist on disk, hence the directory check as well.
QString DialogFileChooser::startFolder()
{
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    return !music.isEmpty() && QFileInfo(music).isDir() ? music : QDir::homePath();
}

std::optional<QList<QUrl>> DialogFileChooser::chooseFiles(QWidget* parent, const Request& request)
{
    QFileDialog dialog(parent, request.title, startFolder());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    dialog.setNameFilter(nameFilter(request));
    // Qt's dialog relabels the button "Open" whenever the selection or the typed name is a folder; put the
    // prompt back once it has done so.
    const auto keepPrompt = [&dialog, prompt = request.prompt] { dialog.setLabelText(QFileDialog::Accept, prompt); };
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, keepPrompt, Qt::QueuedConnection);
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, keepPrompt, Qt::QueuedConnection);
    // A natively drawn dialog may have no line edit to find.
    if (auto* name = dialog.findChild<QLineEdit*>())
        QObject::connect(name, &QLineEdit::textChanged, &dialog, keepPrompt, Qt::QueuedConnection);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedUrls();
}
