/*
 * Lays out one button per tab and paints the selected background behind them. A click only emits
 * tabClicked; the selection moves when the owner calls setSelectedTab, which marks the buttons and
 * slides or jumps the background rectangle. The animation feeds that rectangle, and paintEvent
 * draws wherever it currently is.
 */
#include "ui/window/TabBar.h"

#include "ui/controls/Theme.h"
#include "ui/window/TabButton.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

// A spring of 0.28 s response with little overshoot, as an easing curve.
constexpr int selectionMs = 280;

void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, colour);
}

} // namespace

TabBar::TabBar(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(0);
    // button() looks tabs up by their numeric value, so allCases must list them in that order,
    // starting from 0.
    for (const AppTab tab : allCases<AppTab>) {
        auto* button = new TabButton(tab, this);
        m_buttons.append(button);
        row->addWidget(button, 1);
        connect(button, &QAbstractButton::clicked, this, [this, tab] { emit tabClicked(tab); });
    }
    // setSelectedTab returns early for the tab already selected, so the initial one has to be
    // marked here.
    m_buttons.first()->setSelected(true);
    m_animation.setDuration(selectionMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_selection = value.toRectF();
        update();
    });
}

TabButton* TabBar::button(AppTab tab) const
{
    return m_buttons.at(int(tab));
}

QRectF TabBar::selectionTarget() const
{
    return QRectF(button(m_selected)->geometry());
}

void TabBar::setSelectedTab(AppTab tab, bool animated)
{
    if (tab == m_selected)
        return;
    m_selected = tab;
    for (TabButton* button : std::as_const(m_buttons))
        button->setSelected(button->tab() == tab);
    m_animation.stop();
    if (animated && isVisible() && !m_selection.isEmpty()) {
        // Starts from where the background is now, not from the old tab, so a change in the middle
        // of a slide goes on without a jump. Before the first layout the rectangle is empty and
        // the branch below sets it directly.
        m_animation.setStartValue(m_selection);
        m_animation.setEndValue(selectionTarget());
        m_animation.start();
    } else {
        m_selection = selectionTarget();
        update();
    }
}

void TabBar::resizeEvent(QResizeEvent*)
{
    // A running slide would head for the old geometry, so it is dropped and the background put at
    // once on the button's new place.
    m_animation.stop();
    m_selection = selectionTarget();
}

void TabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRounded(painter, QRectF(rect()), 10, Theme::tabBarFill());
    if (m_selection.isEmpty())
        return;
    // Two soft shadows under the white background: a wide faint one and a tight one.
    fillRounded(painter, m_selection.translated(0, 1).adjusted(-1, -0.5, 1, 1.5), 8, Theme::tabShadow());
    fillRounded(painter, m_selection.translated(0, 0.5).adjusted(-0.5, 0, 0.5, 0.5), 7.5, Theme::tabShadow());
    fillRounded(painter, m_selection, 7, Qt::white);
}
