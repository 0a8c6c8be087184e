#pragma once

#include <QCheckBox>

class QPainter;
class QRectF;

// The switch of a `CustomToggle`: a check box to the keyboard and to assistive tools, drawn as a switch
// tinted with the accent. A click or Space does not flip it; it asks for the flip with `flipRequested` and
// shows whatever value it is then given. Main thread.
class ToggleSwitch final : public QCheckBox
{
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    static constexpr qreal focusRingWidth = 2;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void flipRequested(bool isOn);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void nextCheckState() override;

private:
    static void drawFocusRing(QPainter& painter, const QRectF& track);
};
