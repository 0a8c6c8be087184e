#pragma once

// The program's update check, behind "Check for Updates...". Linux builds never download or run code:
// the check only shows the user where new releases come from. Main thread.
class UpdaterController
{
public:
    virtual ~UpdaterController() = default;

    // Returns at once; whatever the user sees is shown by the check itself.
    virtual void checkForUpdates() = 0;
};
