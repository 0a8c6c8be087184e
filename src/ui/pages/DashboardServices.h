#pragma once

#include "ui/pages/ApplicationChooser.h"
#include "ui/pages/DialogFileChooser.h"

#include <QDesktopServices>
#include <QUrl>
#include <functional>
#include <memory>

class AudioPlayer;

// The outside services that the dashboard's pages call (choosers, openers), one member each, so that tests
// can put their own in place of the desktop's.
struct DashboardServices
{
    // The installed applications; the application hands in the desktop's.
    std::shared_ptr<ApplicationChooser> applicationChooser;
    // The controller's clip player, the pages' one way to it: the pack list, loading a pack, the test sound,
    // the import and the voice-packs folder. Set by the application from the engine it built.
    AudioPlayer* audioPlayer = nullptr;
    std::shared_ptr<FileChooser> fileChooser = std::make_shared<DialogFileChooser>();
    // Shows a folder in the desktop's file manager.
    std::function<void(const QUrl& folder)> openFolder = [](const QUrl& folder) { QDesktopServices::openUrl(folder); };
};
