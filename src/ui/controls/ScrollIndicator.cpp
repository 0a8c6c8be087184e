/*
 * Paints a scroll position bar over a viewport and times its appearance. Scroll bar changes and
 * the pointer entering the page lead to reveal, which shows the bar at full opacity and starts the
 * rest timer; when that runs out, a fade lowers m_opacity and its end hides the widget. The
 * viewport's events arrive through the event filter, since the widget itself takes no mouse input.
 * The thumb is worked out from the scroll bar at each paint.
 */
#include "ui/controls/ScrollIndicator.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

ScrollIndicator::ScrollIndicator(QAbstractScrollArea& area)
    : QWidget(&area)
    , m_area(area)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    m_rest.setSingleShot(true);
    m_rest.setInterval(restMs);
    connect(&m_rest, &QTimer::timeout, this, &ScrollIndicator::fadeOutUnlessHovered);
    m_fade.setDuration(fadeMs);
    m_fade.setEasingCurve(QEasingCurve::InOutQuad);
    m_fade.setEndValue(0.0);
    connect(
        &m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setOpacity(value.toReal()); });
    connect(&m_fade, &QVariantAnimation::finished, this, &QWidget::hide);
    const QScrollBar* bar = area.verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &ScrollIndicator::reveal);
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        // A rest timer still running may expire later; fadeOutUnlessHovered then finds the widget
        // hidden and returns.
        if (!pageScrolls()) {
            m_fade.stop();
            setOpacity(0);
            hide();
        }
        update();
    });
    area.viewport()->installEventFilter(this);
    placeOverViewport();
}

bool ScrollIndicator::pageScrolls() const
{
    return m_area.verticalScrollBar()->maximum() > m_area.verticalScrollBar()->minimum();
}

QRectF ScrollIndicator::thumbRect() const
{
    const QScrollBar* bar = m_area.verticalScrollBar();
    const qreal track = height();
    const qreal range = bar->maximum() - bar->minimum();
    const qreal whole = range + bar->pageStep();
    if (range <= 0 || whole <= 0)
        return QRectF(0, 0, width(), track);
    // The thumb takes the page's share of the whole, but at least 24 pixels, or the full track if
    // that is shorter, which keeps qBound's limits in order. With a track of 200, range 300, page
    // step 100 and value 150 it is 50 long and starts at 75.
    const qreal length = qBound<qreal>(qMin<qreal>(minimumThumbLength, track), track * bar->pageStep() / whole, track);
    const qreal travel = (bar->value() - bar->minimum()) / range;
    return QRectF(0, (track - length) * travel, width(), length);
}

void ScrollIndicator::reveal()
{
    if (!pageScrolls())
        return;
    // A fade left running would lower the opacity again and hide the bar at its end.
    m_fade.stop();
    setOpacity(1);
    placeOverViewport();
    show();
    raise();
    m_rest.start();
}

void ScrollIndicator::fadeOutUnlessHovered()
{
    // Under a resting pointer the bar stays with no timer running; the Leave event starts the rest
    // again.
    if (m_isPointerOverPage || !isVisible())
        return;
    m_fade.setStartValue(m_opacity);
    m_fade.start();
}

void ScrollIndicator::placeOverViewport()
{
    const QRect page = m_area.viewport()->geometry();
    // QRect::right() is the last column inside the page, hence the 1 added.
    setGeometry(page.right() + 1 - edgeInset - thickness,
                page.top() + topInset,
                thickness,
                qMax(0, page.height() - topInset - bottomInset));
}

void ScrollIndicator::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

bool ScrollIndicator::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        m_isPointerOverPage = true;
        reveal();
        break;
    case QEvent::Leave:
        m_isPointerOverPage = false;
        m_rest.start();
        break;
    case QEvent::Resize:
        placeOverViewport();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ScrollIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QRectF thumb = thumbRect();
    QPainterPath capsule;
    capsule.addRoundedRect(thumb, thumb.width() / 2, thumb.width() / 2);
    painter.fillPath(capsule, QColor(0, 0, 0, 90));
}
