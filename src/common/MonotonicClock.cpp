/*
 * Converts the standard steady clock's time since its epoch into fractional seconds.
 */
#include "common/MonotonicClock.h"

#include <chrono>

double SteadyClock::now() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
