/*
 * Tests the count badge on the logo from three sides: its shortened text, its pixels in the tray
 * icon, and the heap still in use after thousands of icons. The pixel test relies on the badge
 * being red and the upper half of the icon having no red.
 */
#include "ui/controls/Logo.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>
#include <limits>
#include <malloc.h>

TEST(Logo, BadgeTextsFitInThreeDigits)
{
    struct Case
    {
        qint64 count;
        const char* text;
    };
    // Values are cut, not rounded: 1999 gives 1.9k and 999999 stays 999k. A decimal appears only
    // beside a single leading digit and only when it isn't zero, so 1049 gives 1k and 12345 gives
    // 12k.
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1k"},
        {1049, "1k"},
        {1234, "1.2k"},
        {1999, "1.9k"},
        {12345, "12k"},
        {999999, "999k"},
        {1000000, "1M"},
        {1234567, "1.2M"},
        {123456789, "123M"},
        {1234567890, "1.2G"},
        {std::numeric_limits<qint64>::max(), "9.2E"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Logo::badgeText(c.count), QString::fromLatin1(c.text)) << c.count;
}

TEST(Logo, TheBadgeLeavesTheHandAndTheTrayGetsEverySize)
{
    for (const int pixels : {16, 22, 24, 32}) {
        SCOPED_TRACE(pixels);
        const QImage plain = Logo::trayIcon(std::nullopt).pixmap(pixels).toImage();
        const QImage badged = Logo::trayIcon(1234567).pixmap(pixels).toImage();
        ASSERT_EQ(badged.size(), QSize(pixels, pixels));
        ASSERT_EQ(plain.size(), QSize(pixels, pixels));
        // The badge's red sits in the lower right; the upper half, where the hand's fingers are, has none.
        int red = 0;
        int redAbove = 0;
        for (int y = 0; y < pixels; ++y) {
            for (int x = 0; x < pixels; ++x) {
                const QColor colour = badged.pixelColor(x, y);
                const bool isRed = colour.red() > 200 && colour.green() < 120 && colour.blue() < 120;
                red += isRed;
                redAbove += isRed && y < pixels / 2;
            }
        }
        // Asks for more red pixels than one full row, for example at least 17 of the 256 at size
        // 16.
        EXPECT_GT(red, pixels) << "a badge is drawn";
        EXPECT_EQ(redAbove, 0);
    }
}

TEST(Logo, TrayIconsLeaveNothingBehindAcrossCountChanges)
{
    // As a tray does: every new icon is drawn at the sizes it shows.
    const auto drawIcons = [](qint64 from, qint64 to) {
        QImage target(64, 64, QImage::Format_ARGB32_Premultiplied);
        for (qint64 count = from; count < to; ++count) {
            const QIcon icon = Logo::trayIcon(count);
            QPainter painter(&target);
            for (const int pixels : {16, 22, 24, 32, 48, 64}) {
                icon.paint(&painter, QRect(0, 0, pixels, pixels));
                (void)icon.pixmap(pixels);
            }
        }
    };
    // Warms up first, so that caches and fonts loaded once are already in the baseline.
    drawIcons(0, 200);
    ::malloc_trim(0);
    const size_t before = ::mallinfo2().uordblks;
    drawIcons(200, 3200);
    ::malloc_trim(0);
    const size_t after = ::mallinfo2().uordblks;
    // The limit allows about 175 bytes for each of the 3000 counts, while one kept 16 by 16
    // picture at 4 bytes a pixel takes 1024. Adding to "before" avoids an unsigned wrap when the
    // heap has shrunk.
    EXPECT_LT(after, before + 512 * 1024) << "heap in use grew by " << (after - before) / 1024 << " KiB";
}
