/*
 * Runs a modal dialog over the session's installed applications and turns every result but
 * acceptance into an empty optional.
 */
#include "ui/DesktopApplicationChooser.h"

#include "platform/workspace/InstalledApplications.h"
#include "ui/ApplicationChooserDialog.h"

std::optional<QString> DesktopApplicationChooser::chooseApplication(QWidget* parent)
{
    ApplicationChooserDialog dialog(InstalledApplications::ofSession(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedPath();
}
