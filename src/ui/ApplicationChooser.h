#pragma once

#include <QString>
#include <optional>

class QWidget;

// Lets the user pick one installed application in a modal chooser over a window. Main thread.
class ApplicationChooser
{
public:
    virtual ~ApplicationChooser() = default;

    // The path of the chosen application's desktop entry, or nothing when the user cancels.
    virtual std::optional<QString> chooseApplication(QWidget* parent) = 0;
};
