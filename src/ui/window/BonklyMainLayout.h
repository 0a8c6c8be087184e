#pragma once

#include "ui/pages/AppTab.h"

#include <QColor>
#include <QWidget>

class BonklyControlsView;
class CountBadge;
class QPainter;
class QScrollArea;
class ScrollIndicator;
class StatusPill;
class TabBar;
class WindowLights;
struct DashboardContext;

// The dashboard's card once onboarding is done: 640 × 660, white with rounded corners, window lights, the
// header (logo, title, status pill, slap count), the five-tab bar and the scrolling page area, whose
// overlay indicator shows while it scrolls. A new layout starts on General. Main thread.
class BonklyMainLayout final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cardWidth = 640;
    static constexpr int cardHeight = 660;
    static constexpr qreal cardRadius = 18;
    static constexpr qreal trafficLightDiameter = 12;

    explicit BonklyMainLayout(DashboardContext& context, QWidget* parent = nullptr);

    AppTab activeTab() const { return m_activeTab; }
    // Selects a tab, sliding the selected background; the page changes at once.
    void selectTab(AppTab tab);
    bool isHoveringTrafficLights() const;

    BonklyControlsView* controlsView() const { return m_controls; }
    TabBar* tabBar() const { return m_tabBar; }
    WindowLights* windowLights() const { return m_lights; }
    StatusPill* statusPill() const { return m_pill; }
    CountBadge* countBadge() const { return m_count; }
    QScrollArea* pageArea() const { return m_pageArea; }
    ScrollIndicator* scrollIndicator() const { return m_scrollIndicator; }

    // Closes the application's active window; nothing when none is active.
    static void closeWindow();
    // One window light: a `colour` circle with a faint outline and a small shadow.
    static void trafficLightCircle(QPainter& painter, const QRectF& circle, const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeHeader(DashboardContext& context);
    QWidget* makePageArea(DashboardContext& context);

    AppTab m_activeTab = AppTab::general;
    StatusPill* m_pill = nullptr;
    CountBadge* m_count = nullptr;
    TabBar* m_tabBar = nullptr;
    BonklyControlsView* m_controls = nullptr;
    QScrollArea* m_pageArea = nullptr;
    ScrollIndicator* m_scrollIndicator = nullptr;
    WindowLights* m_lights;
};
