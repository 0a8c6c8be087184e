#pragma once

#include <QString>
#include <optional>

class QWidget;

// The installed applications as the dashboard sees them: lets the user pick one in a modal chooser over a
// window, and names a chosen one. Main thread.
class ApplicationChooser
{
public:
    virtual ~ApplicationChooser() = default;

    // The path of the chosen application's desktop entry, or nothing when the user cancels.
    virtual std::optional<QString> chooseApplication(QWidget* parent) = 0;
    // The entry's name in the user's language; nothing when the path is no readable entry with a name.
    virtual std::optional<QString> applicationName(const QString& path) const = 0;
};
