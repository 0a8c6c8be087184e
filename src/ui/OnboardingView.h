#pragma once

#include <QWidget>

struct DashboardContext;

// The first-run screen shown in the dashboard window until onboarding is complete. Main thread.
class OnboardingView final : public QWidget
{
    Q_OBJECT

public:
    explicit OnboardingView(DashboardContext& context, QWidget* parent = nullptr);

private:
    DashboardContext& m_context;
};
