#include "ui/controls/RevealContainer.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <cmath>

namespace {

// The ease-in-out timing curve of the design: a cubic Bézier through (0.42, 0) and (0.58, 1).
QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

RevealContainer::RevealContainer(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_opacity(new QGraphicsOpacityEffect(this))
{
    m_content->setParent(this);
    m_content->installEventFilter(this);
    // Painting through the effect goes by an offscreen pixmap: only while fading, so the content's own
    // repaints (the live lid rows) stay direct.
    m_opacity->setEnabled(false);
    m_content->setGraphicsEffect(m_opacity);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(easeInOut());
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        setProgress(value.toReal());
    });
    // The curve may stop a hair short of its end; the end state is exact.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] { setProgress(m_isRevealed ? 1 : 0); });
}

void RevealContainer::setRevealed(bool revealed, bool animated)
{
    if (revealed == m_isRevealed)
        return;
    m_isRevealed = revealed;
    m_animation.stop();
    const qreal target = revealed ? 1 : 0;
    // Nothing to watch while the page is not on screen: jump to the end.
    if (!animated || !parentWidget() || !parentWidget()->isVisible()) {
        setProgress(target);
        return;
    }
    m_animation.setStartValue(m_progress);
    m_animation.setEndValue(target);
    m_animation.setDuration(int(std::lround(durationMs * std::abs(target - m_progress))));
    setVisible(true);
    m_animation.start();
}

void RevealContainer::setProgress(qreal progress)
{
    m_progress = progress;
    m_opacity->setOpacity(progress);
    m_opacity->setEnabled(progress < 1);
    setVisible(m_isRevealed || progress > 0);
    placeContent();
    updateGeometry();
}

int RevealContainer::contentHeight(int width) const
{
    if (m_content->hasHeightForWidth())
        return m_content->heightForWidth(width);
    return m_content->sizeHint().height();
}

QSize RevealContainer::sizeHint() const
{
    const QSize content = m_content->sizeHint();
    return {content.width(), int(std::lround(m_progress * content.height()))};
}

QSize RevealContainer::minimumSizeHint() const
{
    return {m_content->minimumSizeHint().width(), 0};
}

int RevealContainer::heightForWidth(int width) const
{
    return int(std::lround(m_progress * contentHeight(width)));
}

void RevealContainer::resizeEvent(QResizeEvent*)
{
    placeContent();
}

void RevealContainer::placeContent()
{
    const int height = contentHeight(width());
    // Slid up by the part not yet revealed: the content comes down from the top edge as the room grows.
    m_content->setGeometry(0, int(std::lround((m_progress - 1) * height)), width(), height);
}

bool RevealContainer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        placeContent();
    }
    return QWidget::eventFilter(watched, event);
}
