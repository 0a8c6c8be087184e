/*
 * Turns the wanted state into at most one register or unregister call; a returned error means that
 * it failed.
 */
#include "app/LaunchAtLogin.h"

#include "common/Diagnostics.h"
#include "platform/autostart/LoginItemService.h"

void setLaunchAtLogin(LoginItemService& service, bool enable)
{
    if (service.isEnabled() == enable)
        return;
    const auto error = enable ? service.registerItem() : service.unregisterItem();
    if (error)
        Diagnostics::log("Launch at login update failed: " + error->toStdString());
}
