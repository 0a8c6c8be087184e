/*
 * Counts the open overlays and, when the last one closes, schedules a delayed heap trim that runs
 * only if nothing opened in between.
 */
#include "platform/overlay/OverlayHeapRelease.h"

#include <QCoreApplication>
#include <QTimer>
#include <malloc.h>

namespace {

int openOverlays = 0;
// Tells a pending release that overlays opened since it was scheduled.
unsigned openings = 0;

} // namespace

void OverlayHeapRelease::overlayOpened()
{
    ++openOverlays;
    ++openings;
}

void OverlayHeapRelease::overlayClosed()
{
    if (--openOverlays > 0 || QCoreApplication::instance() == nullptr)
        return;
    const unsigned scheduledAfter = openings;
    QTimer::singleShot(quietMilliseconds, QCoreApplication::instance(), [scheduledAfter] {
        // The count alone would miss an overlay that opened and closed during the wait; its own
        // closing started a fresh wait.
        if (openOverlays == 0 && openings == scheduledAfter)
            ::malloc_trim(0);
    });
}
