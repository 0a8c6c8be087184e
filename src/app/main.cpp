#include "common/Diagnostics.h"

int main()
{
    Diagnostics::log("Bonkly is not assembled yet: the engine, the agent server and the tray menu come next.");
    return 0;
}
