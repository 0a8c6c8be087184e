/*
 * Swaps between onboarding and the main layout as the onboardingComplete setting changes.
 * showViewForSettings compares the setting with the kind of view held in m_current, builds the
 * other one if they differ, and either replaces the old view at once or hands both to fadeIn.
 * m_current already points to the new view while the fade runs.
 */
#include "ui/window/ContentView.h"

#include "engine/settings/SettingsStore.h"
#include "ui/controls/Binding.h"
#include "ui/pages/DashboardContext.h"
#include "ui/window/BonklyMainLayout.h"
#include "ui/window/OnboardingView.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

ContentView::ContentView(DashboardContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setFixedSize(BonklyMainLayout::cardWidth, BonklyMainLayout::cardHeight);
    Binding<bool>::property(context.settings, "onboardingComplete").observe(this, [this] {
        showViewForSettings(true);
    });
    showViewForSettings(false);
}

BonklyMainLayout* ContentView::mainLayout() const
{
    return qobject_cast<BonklyMainLayout*>(m_current.data());
}

void ContentView::showViewForSettings(bool animated)
{
    const bool complete = m_context.settings.onboardingComplete();
    // A notification that changes nothing ends here; at the first call m_current is null, so a
    // view is built.
    if (m_current && (qobject_cast<BonklyMainLayout*>(m_current.data()) != nullptr) == complete)
        return;
    QWidget* incoming = complete ? static_cast<QWidget*>(new BonklyMainLayout(m_context, this))
                                 : static_cast<QWidget*>(new OnboardingView(m_context, this));
    incoming->setGeometry(rect());
    QWidget* outgoing = m_current;
    m_current = incoming;
    // Without an old view or while hidden there is nothing to fade, so the swap is immediate.
    if (animated && outgoing && isVisible()) {
        fadeIn(incoming, outgoing);
    } else {
        delete outgoing;
        incoming->show();
    }
}

void ContentView::fadeIn(QWidget* incoming, QWidget* outgoing)
{
    if (m_transition)
        m_transition->stop();
    auto* opacity = new QGraphicsOpacityEffect(incoming);
    // Set before show, so the new view does not flash at full strength.
    opacity->setOpacity(0);
    incoming->setGraphicsEffect(opacity);
    incoming->show();
    incoming->raise();
    auto* transition = new QVariantAnimation(this);
    transition->setDuration(transitionMs);
    transition->setEasingCurve(QEasingCurve::InOutQuad);
    transition->setStartValue(0.0);
    transition->setEndValue(1.0);
    connect(transition, &QVariantAnimation::valueChanged, opacity, [opacity](const QVariant& value) {
        opacity->setOpacity(value.toDouble());
    });
    // Guarded pointers, as either view may be destroyed before the animation finishes.
    const QPointer<QWidget> leaving = outgoing;
    const QPointer<QWidget> arriving = incoming;
    connect(transition, &QVariantAnimation::finished, this, [leaving, arriving] {
        delete leaving.data();
        // Without the effect the view paints straight to the window again.
        if (arriving)
            arriving->setGraphicsEffect(nullptr);
    });
    m_transition = transition;
    // Deletion after the stop clears the m_transition QPointer, and isTransitioning turns false.
    transition->start(QAbstractAnimation::DeleteWhenStopped);
}
