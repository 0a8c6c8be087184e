#pragma once

#include "engine/controller/SlapActionHandler.h"
#include "engine/reactions/SlapActionRunner.h"

// The slap-action runner as the controller's action handler; owns the runner. Main thread only.
class SlapActionRunnerAdapter final : public SlapActionHandler
{
public:
    explicit SlapActionRunnerAdapter(Workspace& workspace)
        : m_runner(workspace)
    {}

    void run(const SlapActionRule& rule, SlapActionTrigger trigger) override { m_runner.run(rule, trigger); }

private:
    SlapActionRunner m_runner;
};
