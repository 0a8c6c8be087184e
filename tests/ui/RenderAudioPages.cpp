// Renders the Audio page and the import sheet in their states to PNG files in the folder given as the only
// argument, to look at: the page, the sheet for one and for several files, and a failed import's alert.
#include "ControllerHarness.h"
#include "RecordingOutput.h"
#include "engine/reactions/AudioPlayer.h"
#include "ui/AudioPage.h"
#include "ui/BonklyControlsView.h"
#include "ui/DashboardContext.h"
#include "ui/VoicePackImportSheet.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <cstdio>

namespace {

void save(QWidget& widget, const QString& path)
{
    widget.adjustSize();
    QPixmap pixmap(widget.size() * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(QColor(242, 242, 245));
    widget.render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    if (!pixmap.save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    ControllerHarness harness;
    RecordingOutput output;
    for (const char* clip : {"pain/01.wav", "halo/01.wav", "sexy/01.wav", "comboHit/01.wav"})
        writeClip(harness.home.filePath(QStringLiteral("app/resources/") + clip));
    AudioPlayer player(
        harness.home.filePath("app/resources"), harness.home.dataHome(), harness.home.path(), output, harness.clock);
    DashboardServices services;
    services.audioPlayer = &player;
    DashboardContext context{harness.settings,
                             harness.build(),
                             harness.notifications,
                             {harness.home.path(), harness.home.dataHome(), 47777},
                             services};
    harness.settings.setVolume(0.7f);
    BonklyControlsView view(context, AppTab::audio);
    view.setFixedWidth(560);
    view.show();
    save(view, folder + "/audio-page.png");

    const auto choose = [&](int count, const QString& name) {
        QList<QUrl> files;
        for (int i = 0; i < count; ++i)
            files.append(QUrl::fromLocalFile(harness.home.filePath(QString("Music/my_clips/%1.wav").arg(i))));
        view.setPendingImportURLs(files);
        view.setImportPackName(name);
        view.setIsImportSheetPresented(true);
    };
    choose(1, "My Clips");
    save(*view.importSheet(), folder + "/import-sheet-one-file.png");
    view.importSheet()->cancelImport();
    choose(12, "   ");
    save(*view.importSheet(), folder + "/import-sheet-many-files-blank-name.png");
    view.setImportPackName("My Clips");
    view.importSheet()->importVoicePack();
    if (view.importAlert())
        view.importAlert()->grab().save(folder + "/import-failed-alert.png");
    return 0;
}
