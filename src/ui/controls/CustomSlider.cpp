/*
 * Lays out a titled slider and converts between positions on its track and values in a range.
 * Drags and steps from the track end in dragTo and step, which only emit valueEdited; m_value and
 * the percentage change when setValue is called. With bind, an edit goes out to the binding and
 * its observer brings the new value back through setValue.
 */
#include "ui/controls/CustomSlider.h"

#include "ui/controls/PercentText.h"
#include "ui/controls/SliderTrack.h"
#include "ui/controls/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

CustomSlider::CustomSlider(const QString& title, double lower, double upper, QWidget* parent)
    : QWidget(parent)
    , m_lower(lower)
    , m_upper(upper)
    , m_percent(new QLabel(this))
    , m_track(new SliderTrack(this))
{
    QLabel* titleLabel = Theme::label(title, Theme::rowTitleFont(), Theme::textPrimary(), this);
    m_percent->setFont(Theme::font(11, QFont::Normal, Theme::Design::monospaced));
    Theme::setTextColour(m_percent, Theme::textTertiary());

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(titleLabel);
    header->addStretch(1);
    header->addWidget(m_percent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addLayout(header);
    column->addWidget(m_track);

    m_track->setAccessibleName(title);
    connect(m_track, &SliderTrack::dragged, this, &CustomSlider::dragTo);
    connect(m_track, &SliderTrack::stepRequested, this, &CustomSlider::step);
    setValue(lower);
}

// Stores the value unclamped and emits nothing, so an update from the binding does not return as
// an edit. In a range of 0 to 2, a value of 0.5 puts the track at fraction 0.25. The two bounds
// must differ, since their distance is the divisor.
void CustomSlider::setValue(double value)
{
    m_value = value;
    m_percent->setText(PercentText::of(value));
    m_track->setFraction((value - m_lower) / (m_upper - m_lower));
}

void CustomSlider::bind(const Binding<double>& value)
{
    setValue(value.value());
    value.observe(this, [this, value] { setValue(value.value()); });
    connect(this, &CustomSlider::valueEdited, this, [value](double edited) { value.setValue(edited); });
}

QString CustomSlider::percentText() const
{
    return m_percent->text();
}

double CustomSlider::clamped(double value) const
{
    // NaN compares false with both bounds, so it needs its own test; 0 / 0 from a drag on a track
    // of zero width becomes the lower bound here.
    if (std::isnan(value) || value < m_lower)
        value = m_lower;
    if (value > m_upper)
        value = m_upper;
    return value;
}

void CustomSlider::dragTo(qreal x)
{
    const double width = m_track->width();
    emit valueEdited(clamped(m_lower + (x / width) * (m_upper - m_lower)));
}

void CustomSlider::step(double fraction)
{
    // Starts from the last value set, not the last one emitted: at 0.5 in a range of 0 to 1, a
    // fraction of 0.1 emits 0.6.
    emit valueEdited(clamped(m_value + fraction * (m_upper - m_lower)));
}
