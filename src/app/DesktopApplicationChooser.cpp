/*
 * Runs the chooser dialog to its end and returns the picked entry, or reads the name out of a
 * single entry whose path is already known.
 */
#include "app/DesktopApplicationChooser.h"

#include "app/ApplicationChooserDialog.h"
#include "platform/workspace/DesktopApplication.h"
#include "platform/workspace/DesktopLocale.h"
#include "platform/workspace/InstalledApplications.h"

#include <QProcessEnvironment>

std::optional<QString> DesktopApplicationChooser::chooseApplication(QWidget* parent)
{
    ApplicationChooserDialog dialog(InstalledApplications::ofSession(), parent);
    // A cancelled dialog gives nothing, even when a row was selected.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedPath();
}

std::optional<QString> DesktopApplicationChooser::applicationName(const QString& path) const
{
    // Worked out at each call; no name or language list is cached.
    const QStringList languages = DesktopLocale::languageNames(QProcessEnvironment::systemEnvironment());
    if (const std::optional<DesktopApplication> application = DesktopApplication::read(path, languages))
        return application->name;
    return std::nullopt;
}
