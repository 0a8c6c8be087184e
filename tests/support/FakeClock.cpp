/*
 * Keeps the virtual time in one atomic number of seconds that now() merely loads.
 */
#include "support/FakeClock.h"

FakeClock::FakeClock(double start)
    : m_now(start)
{}

double FakeClock::now() const
{
    return m_now.load();
}

void FakeClock::set(double seconds)
{
    m_now.store(seconds);
}

void FakeClock::advance(double seconds)
{
    m_now.store(m_now.load() + seconds);
}
