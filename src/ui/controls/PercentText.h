#pragma once

#include <QString>

// The one percentage text of the sliders and the menu's volume row. Main thread.
class PercentText
{
public:
    // `value` × 100 truncated toward zero, then "%": 0.7 gives "70%", 0.999 gives "99%". The product is
    // rounded to single precision before the truncation, since the settings keep the volume as a 32-bit
    // float: widened, a stored 0.7 is 0.69999998…, which must still read 70. Not a number gives "0%".
    static QString of(double value);
};
