#pragma once

// Whether the agent's configuration carries our hook block, read from the file each time it is asked.
enum class CodexHookInstallState
{
    installed,
    notInstalled,
    customHooksPresent
};
