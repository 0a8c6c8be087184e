#pragma once

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class QAbstractScrollArea;

// A thin bar laid over the right edge of a scroll area's page that says the page scrolls and where it
// stands: it shows while the page scrolls or the pointer is over the page, and fades out at rest. It is a
// child over the viewport, not part of any layout, so it takes no width, and the mouse passes through it.
// Nothing shows while the whole page fits. Main thread.
class ScrollIndicator final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int thickness = 5;
    // From the viewport's right edge, and from its top and bottom (clear of the card's rounded corner).
    static constexpr int edgeInset = 3;
    static constexpr int topInset = 4;
    static constexpr int bottomInset = 12;
    static constexpr int minimumThumbLength = 24;
    // How long the bar stays after the last scroll step or after the pointer leaves, then how long it fades.
    static constexpr int restMs = 900;
    static constexpr int fadeMs = 300;

    explicit ScrollIndicator(QAbstractScrollArea& area);

    // 1 while shown, falling to 0 as it fades.
    qreal opacity() const { return m_opacity; }
    // The thumb in this widget's coordinates.
    QRectF thumbRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pageScrolls() const;
    void reveal();
    void fadeOutUnlessHovered();
    void placeOverViewport();
    void setOpacity(qreal opacity);

    QAbstractScrollArea& m_area;
    QTimer m_rest;
    QVariantAnimation m_fade;
    qreal m_opacity = 0;
    bool m_isPointerOverPage = false;
};
