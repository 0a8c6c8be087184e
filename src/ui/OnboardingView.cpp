/*
 * Constructs the screen around a borrowed context, which must outlive it.
 */
#include "ui/OnboardingView.h"

#include "ui/DashboardContext.h"

OnboardingView::OnboardingView(DashboardContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{}
