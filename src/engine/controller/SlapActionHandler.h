#pragma once

#include "engine/settings/SlapActionRule.h"
#include "engine/settings/SlapActionTrigger.h"

// Carries out the slap action configured for a force level. Main thread only; never fails.
class SlapActionHandler
{
public:
    virtual ~SlapActionHandler() = default;

    virtual void run(const SlapActionRule& rule, SlapActionTrigger trigger) = 0;
};
