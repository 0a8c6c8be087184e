/*
 * Maps a value of 0...1 onto an integral slider and back, so it is kept in steps of 0.001. The
 * slider's own changes go out as valueChanged, while setValue blocks them.
 */
#include "app/SliderMenuRow.h"

#include <QApplication>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace {

// The slider is integral; this many steps span 0...1.
constexpr int sliderSteps = 1000;

} // namespace

SliderMenuRow::SliderMenuRow(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_slider(new QSlider(Qt::Horizontal, this))
{
    setFixedSize(230, 30);
    QFont font = QApplication::font("QMenu");
    font.setPixelSize(12);
    m_label->setFont(font);
    m_label->setGeometry(14, 6, 88, 18);
    m_slider->setGeometry(104, 6, 112, 18);
    m_slider->setRange(0, sliderSteps);
    // Position 250 goes out as 0.25.
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        emit valueChanged(static_cast<double>(position) / sliderSteps);
    });
}

QString SliderMenuRow::label() const
{
    return m_label->text();
}

void SliderMenuRow::setLabel(const QString& label)
{
    if (m_label->text() != label)
        m_label->setText(label);
}

double SliderMenuRow::value() const
{
    return static_cast<double>(m_slider->value()) / sliderSteps;
}

void SliderMenuRow::setValue(double value)
{
    // clamp would let NaN through, and lround has no defined result for it.
    if (m_slider->isSliderDown() || !std::isfinite(value))
        return;
    const QSignalBlocker blocker(m_slider);
    // 0.3456 rounds to step 346, which value() reads as 0.346; 1.7 is clamped to step 1000.
    m_slider->setValue(static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * sliderSteps)));
}
