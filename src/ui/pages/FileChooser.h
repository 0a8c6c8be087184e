#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

class QWidget;

// Asks the user to choose existing files, as an open panel does. Tests put a chooser with a fixed answer in
// place of the desktop's dialog. Main thread.
class FileChooser
{
public:
    struct Request
    {
        QString title;
        QString prompt;            // the accepting button's text
        QString filterName;        // what the offered files are, "Audio files"
        QStringList mimeTypeGroup; // MIME type prefixes offered, "audio/"
    };

    virtual ~FileChooser() = default;

    // Several files may be chosen, folders never; nothing when the user cancels.
    virtual std::optional<QList<QUrl>> chooseFiles(QWidget* parent, const Request& request) = 0;
};
