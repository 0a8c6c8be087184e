#include "ui/controls/PercentText.h"

#include <cmath>
#include <cstdio>

QString PercentText::of(double value)
{
    const float percent = static_cast<float>(value) * 100.0f;
    if (!std::isfinite(percent))
        return QStringLiteral("0%");
    // "%.0f" of the truncated number prints any value without an out-of-range integer conversion; adding 0
    // turns a truncated -0 into 0.
    char text[64];
    std::snprintf(text, sizeof text, "%.0f%%", std::trunc(static_cast<double>(percent)) + 0.0);
    return QString::fromLatin1(text);
}
