#pragma once

#include "ui/ApplicationChooser.h"

// The chooser of the running program: the session's installed applications in a modal dialog.
class DesktopApplicationChooser final : public ApplicationChooser
{
public:
    std::optional<QString> chooseApplication(QWidget* parent) override;
};
