#pragma once

class LoginItemService;

// Brings the login-item registration in line with `enable`, calling the service only when its status
// differs. A failure is only logged; the setting keeps its value and the next settings application tries
// again. Main thread.
void setLaunchAtLogin(LoginItemService& service, bool enable);
