#pragma once

#include <QAbstractSlider>

// The track of a `CustomSlider`: groove, accent fill and knob for a fraction f of the range. A press on the
// knob and every move while it is held report the pointer's x in track coordinates (`dragged`); arrow,
// Page and Home/End keys ask for a step (`stepRequested`). It never moves by itself: it shows the fraction
// it is given. A slider to assistive tools, with the percentage as its value. Main thread.
class SliderTrack final : public QAbstractSlider
{
    Q_OBJECT

public:
    static constexpr int trackHeight = 14;
    static constexpr qreal grooveHeight = 6;
    static constexpr qreal knobDiameter = 14;

    explicit SliderTrack(QWidget* parent = nullptr);

    void setFraction(double fraction);
    double fraction() const { return m_fraction; }
    QRectF knobRect() const;
    qreal fillWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void dragged(qreal x);
    // A step in fractions of the range: ±0.01 for arrows, ±0.1 for Page keys; Home and End give ∓/±2.
    void stepRequested(double step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    double m_fraction = 0;
    bool m_isDragging = false;
};
