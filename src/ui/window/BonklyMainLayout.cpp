/*
 * Assembles the dashboard card and links its tab bar to the page. The constructor stacks header,
 * divider and page area in a column, while the window lights float above it outside any layout. A
 * tab change goes through selectTab, which updates the stored tab, the bar and the controls view
 * together.
 */
#include "ui/window/BonklyMainLayout.h"

#include "ui/controls/Divider.h"
#include "ui/controls/ScrollIndicator.h"
#include "ui/controls/Theme.h"
#include "ui/pages/BonklyControlsView.h"
#include "ui/pages/DashboardContext.h"
#include "ui/window/CountBadge.h"
#include "ui/window/LogoView.h"
#include "ui/window/StatusPill.h"
#include "ui/window/TabBar.h"
#include "ui/window/WindowLights.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

BonklyMainLayout::BonklyMainLayout(DashboardContext& context, QWidget* parent)
    : QWidget(parent)
    , m_lights(nullptr)
{
    setFixedSize(cardWidth, cardHeight);
    setPalette(Theme::lightPalette());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Has to run before the connect below, as it creates m_tabBar.
    column->addWidget(makeHeader(context));
    column->addWidget(new Divider(this));
    column->addWidget(makePageArea(context), 1);
    m_lights = new WindowLights(this);
    m_lights->move(WindowLights::origin);
    m_lights->raise();
    connect(m_tabBar, &TabBar::tabClicked, this, &BonklyMainLayout::selectTab);
}

QWidget* BonklyMainLayout::makeHeader(DashboardContext& context)
{
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(32, 28, 32, 16);
    column->setSpacing(14);

    auto* identity = new QHBoxLayout;
    identity->setSpacing(12);
    identity->addWidget(new LogoView(header), 0, Qt::AlignVCenter);
    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(3);
    auto* title = new QLabel(QStringLiteral("Bonkly"), header);
    title->setFont(Theme::font(40, QFont::Black, Theme::Design::rounded));
    m_pill = new StatusPill(context.settings, header);
    titleBlock->addWidget(title);
    titleBlock->addWidget(m_pill, 0, Qt::AlignLeft);
    identity->addLayout(titleBlock);
    identity->addStretch(1);
    m_count = new CountBadge(context.settings, header);
    identity->addWidget(m_count, 0, Qt::AlignVCenter);
    column->addLayout(identity);

    m_tabBar = new TabBar(header);
    column->addWidget(m_tabBar);
    return header;
}

QWidget* BonklyMainLayout::makePageArea(DashboardContext& context)
{
    m_pageArea = new QScrollArea(this);
    m_pageArea->setFrameShape(QFrame::NoFrame);
    m_pageArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content follows the viewport's width: a 640 card less margins of 32 on each side leaves
    // 576 for the controls.
    m_pageArea->setWidgetResizable(true);
    // The card paints the white; a filled viewport would square off its rounded lower corners.
    m_pageArea->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(m_pageArea);
    content->setAutoFillBackground(false);
    auto* padding = new QVBoxLayout(content);
    padding->setContentsMargins(32, 24, 32, 32);
    padding->setSpacing(0);
    m_controls = new BonklyControlsView(context, m_activeTab, content);
    padding->addWidget(m_controls);
    // Takes up spare height, so a short page stays at the top instead of being stretched.
    padding->addStretch(1);
    m_pageArea->setWidget(content);
    m_scrollIndicator = new ScrollIndicator(*m_pageArea);
    return m_pageArea;
}

// Runs for clicks on the bar as well as for direct calls, and does not check whether the tab is
// already selected.
void BonklyMainLayout::selectTab(AppTab tab)
{
    m_activeTab = tab;
    m_tabBar->setSelectedTab(tab, true);
    m_controls->setActiveTab(tab);
}

bool BonklyMainLayout::isHoveringTrafficLights() const
{
    return m_lights->isHovering();
}

// The active window can be another one than this card's, such as an open dialog. close() only
// asks: a window may refuse in its close event.
void BonklyMainLayout::closeWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        active->close();
}

void BonklyMainLayout::trafficLightCircle(QPainter& painter, const QRectF& circle, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::lightShadow());
    // For a 12-unit circle at the origin the shadow spans -0.5 to 12.5 across and 0.5 to 13.5
    // down, so it shows mostly below.
    painter.drawEllipse(circle.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(colour);
    painter.drawEllipse(circle);
    painter.setPen(QPen(Theme::lightOutline(), 0.5));
    painter.setBrush(Qt::NoBrush);
    // Insetting by half the 0.5 pen keeps the outline's outer edge on the circle's own edge.
    painter.drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
    painter.restore();
}

// Only the rounded path is filled; the corner areas outside it are left unpainted.
void BonklyMainLayout::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), cardRadius, cardRadius);
    painter.fillPath(card, Qt::white);
}
