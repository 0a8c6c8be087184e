#pragma once

#include <QVariantAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;

// Shows or hides one content widget. Animated, it takes 0.2 s on an ease-in-out curve: the content fades
// and slides from (or to) the top edge while the height it takes grows (or shrinks), so what lies below
// moves with it. Hidden, it takes no room and its content takes no focus. Main thread.
class RevealContainer final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int durationMs = 200;

    explicit RevealContainer(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    void setRevealed(bool revealed, bool animated);
    // 0 while hidden, 1 while shown, in between during the transition.
    qreal progress() const { return m_progress; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int contentHeight(int width) const;
    void setProgress(qreal progress);
    void placeContent();

    QWidget* m_content;
    QGraphicsOpacityEffect* m_opacity;
    QVariantAnimation m_animation;
    qreal m_progress = 1;
    bool m_isRevealed = true;
};
