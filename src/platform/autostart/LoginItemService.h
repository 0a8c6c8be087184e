#pragma once

#include <QString>
#include <optional>

// The program's registration with the desktop session as something to start when the user logs in.
// Main thread.
class LoginItemService
{
public:
    virtual ~LoginItemService() = default;

    // Whether the session will start the program at the next login.
    virtual bool isEnabled() const = 0;
    // Registers the program; nothing on success, else a description of what failed.
    virtual std::optional<QString> registerItem() = 0;
    // Removes the registration; nothing on success, else a description of what failed.
    virtual std::optional<QString> unregisterItem() = 0;
};
