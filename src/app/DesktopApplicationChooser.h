#pragma once

#include "ui/pages/ApplicationChooser.h"

// The chooser of the running program: the session's installed applications in a modal dialog, named by
// their desktop entries in the languages of this process's environment.
class DesktopApplicationChooser : public ApplicationChooser
{
public:
    std::optional<QString> chooseApplication(QWidget* parent) override;
    std::optional<QString> applicationName(const QString& path) const override;
};
