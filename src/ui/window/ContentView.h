#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class BonklyMainLayout;
class OnboardingView;

struct DashboardContext;

// The dashboard window's root: the onboarding screen until onboarding is complete, the main layout after.
// The change fades the new view in over 0.3 s, ease in and out. Main thread.
class ContentView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int transitionMs = 300;

    explicit ContentView(DashboardContext& context, QWidget* parent = nullptr);

    // The view shown (or fading in): a BonklyMainLayout or an OnboardingView.
    QWidget* currentView() const { return m_current; }
    BonklyMainLayout* mainLayout() const;
    bool isTransitioning() const { return m_transition != nullptr; }

private:
    void showViewForSettings(bool animated);
    void fadeIn(QWidget* incoming, QWidget* outgoing);

    DashboardContext& m_context;
    QPointer<QWidget> m_current;
    QPointer<QVariantAnimation> m_transition;
};
