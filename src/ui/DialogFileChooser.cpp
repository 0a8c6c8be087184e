/*
 * Turns a request into a modal open dialog for one or more existing files. The wanted MIME groups
 * are first expanded into one name filter of glob patterns; a cancelled dialog gives no list at
 * all.
 */
#include "ui/DialogFileChooser.h"

#include <QFileDialog>
#include <QMimeDatabase>
#include <QSet>
#include <algorithm>

QString DialogFileChooser::nameFilter(const Request& request)
{
    // Several MIME types can share a glob, so the set keeps each pattern in the filter once.
    QSet<QString> seen;
    QStringList patterns;
    for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
        // Groups match as prefixes: "audio/" takes in "audio/mpeg". With no groups nothing matches
        // and the parentheses stay empty.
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

std::optional<QList<QUrl>> DialogFileChooser::chooseFiles(QWidget* parent, const Request& request)
{
    QFileDialog dialog(parent, request.title);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    dialog.setNameFilter(nameFilter(request));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedUrls();
}
