/*
 * Watches the process's resident memory to see when heap pages freed under overlay windows go back
 * to the system. The test opens two windows, frees a large heap below a pinned block, then closes
 * the windows one after the other. Between the steps it runs the event loop, because the release
 * waits for a quiet time that begins when the last window closes.
 */
#include "platform/overlay/OverlayHeapRelease.h"

#include "platform/overlay/FlashPanelWindow.h"
#include "support/ResidentMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

void runEventLoop(int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// 32 MiB of touched heap in blocks below the allocator's mapping threshold, freed below a block that stays, so
// that the allocator keeps the pages unless they are released.
struct FreedHeap
{
    static constexpr std::size_t blockSize = 64 * 1024;
    static constexpr int blocks = 512;

    FreedHeap()
    {
        std::vector<void*> allocated;
        for (int i = 0; i < blocks; ++i) {
            allocated.push_back(std::malloc(blockSize));
            std::memset(allocated.back(), 1, blockSize);
        }
        pin = std::malloc(blockSize);
        std::memset(pin, 1, blockSize);
        for (void* block : allocated)
            std::free(block);
    }
    ~FreedHeap() { std::free(pin); }

    void* pin;
};

} // namespace

TEST(OverlayHeapRelease, FreedHeapGoesBackOnlyOnceTheLastOverlayHasBeenGoneAMoment)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
#endif
    auto first = std::make_unique<FlashPanelWindow>(QRect(0, 0, 64, 48), 0.5);
    auto second = std::make_unique<FlashPanelWindow>(QRect(0, 0, 64, 48), 0.5);
    FreedHeap freed;
    // Read after the blocks are freed, so it still counts the pages the allocator holds on to.
    const long held = residentKiB();

    first.reset();
    runEventLoop(OverlayHeapRelease::quietMilliseconds + 200);
    EXPECT_GT(residentKiB(), held - 8 * 1024) << "an overlay is still open";

    second.reset();
    runEventLoop(OverlayHeapRelease::quietMilliseconds / 2);
    auto next = std::make_unique<FlashPanelWindow>(QRect(0, 0, 64, 48), 0.5);
    // By now one and a half quiet times have passed since the second window closed, so a release
    // that the new window failed to call off would show.
    runEventLoop(OverlayHeapRelease::quietMilliseconds);
    EXPECT_GT(residentKiB(), held - 8 * 1024) << "the next overlay opened within the quiet time";

    next.reset();
    runEventLoop(OverlayHeapRelease::quietMilliseconds + 200);
    // At least 24 of the 32 MiB must be gone; the other 8 allow for unrelated memory use.
    EXPECT_LT(residentKiB(), held - 24 * 1024);
}
