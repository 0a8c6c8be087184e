#pragma once

#include "ui/pages/FileChooser.h"

// The desktop's file dialog (the portal's where the desktop provides one), run modally over the parent.
// Its accepting button reads the request's prompt throughout, also while a folder is selected or entered,
// where Qt's own dialog would switch it to "Open".
class DialogFileChooser final : public FileChooser
{
public:
    std::optional<QList<QUrl>> chooseFiles(QWidget* parent, const Request& request) override;

    // The name filter for the request: every file name pattern of the MIME types in its groups.
    static QString nameFilter(const Request& request);
    // Where the dialog opens: the user's Music folder, else the home folder.
    static QString startFolder();
};
