#pragma once

#include "ui/controls/Binding.h"

#include <QString>
#include <QWidget>

class QLabel;
class SliderTrack;

// A titled percentage slider over a closed range (the program passes 0 to 1): header with title and
// truncated percentage, then the track. It shows the value it is given and reports every intermediate
// value of a drag with `valueEdited`, clamped to the range. Main thread.
class CustomSlider final : public QWidget
{
    Q_OBJECT

public:
    CustomSlider(const QString& title, double lower = 0, double upper = 1, QWidget* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    void bind(const Binding<double>& value);

    QString percentText() const;
    SliderTrack* track() const { return m_track; }

signals:
    void valueEdited(double value);

private:
    void dragTo(qreal x);
    void step(double fraction);
    double clamped(double value) const;

    double m_lower;
    double m_upper;
    double m_value = 0;
    QLabel* m_percent;
    SliderTrack* m_track;
};
