/*
 * Draws a label whose text and colours are read from the settings store at each use, so the widget
 * keeps no copy of the state that could go stale. A binding on the isEnabled property triggers the
 * new accessible name, size and repaint.
 */
#include "ui/window/StatusPill.h"

#include "engine/settings/SettingsStore.h"
#include "ui/controls/Binding.h"
#include "ui/controls/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// Shared by sizeHint and paintEvent, so the text is measured in the font it is drawn in.
QFont pillFont()
{
    return Theme::font(11, QFont::Medium);
}

} // namespace

StatusPill::StatusPill(SettingsStore& settings, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Binding<bool>::property(settings, "isEnabled").observe(this, [this] {
        setAccessibleName(text());
        // The two words differ in width, and the fixed size policy takes its size from sizeHint.
        updateGeometry();
        update();
    });
    setAccessibleName(text());
}

QString StatusPill::text() const
{
    return m_settings.isEnabled() ? QStringLiteral("Active") : QStringLiteral("Paused");
}

QColor StatusPill::textColour() const
{
    return m_settings.isEnabled() ? Theme::activeText() : Theme::textSecondary();
}

QColor StatusPill::fillColour() const
{
    return m_settings.isEnabled() ? Theme::activeFill() : Theme::controlFill();
}

QSize StatusPill::sizeHint() const
{
    const QFontMetricsF metrics(pillFont());
    // Leaves 8 at each side and 3 above and below, rounded up so the text is not cut.
    return {int(std::ceil(metrics.horizontalAdvance(text()) + 16)), int(std::ceil(metrics.height() + 6))};
}

void StatusPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(pill, fillColour());
    painter.setFont(pillFont());
    painter.setPen(textColour());
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}
