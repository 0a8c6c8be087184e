#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QSlider;

// The content of a slider row: a label and a 0...1 slider, laid out at fixed positions. Main thread.
class SliderMenuRow final : public QWidget
{
    Q_OBJECT

public:
    explicit SliderMenuRow(QWidget* parent = nullptr);

    QString label() const;
    void setLabel(const QString& label);
    double value() const;
    // Leaves the slider alone while the user drags it, so a menu refresh never fights the hand; sets it
    // without emitting valueChanged.
    void setValue(double value);
    QSlider* slider() const { return m_slider; }

signals:
    void valueChanged(double value);

private:
    QLabel* m_label;
    QSlider* m_slider;
};
