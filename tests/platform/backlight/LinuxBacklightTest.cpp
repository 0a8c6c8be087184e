/*
 * Runs LinuxBacklight against a made-up sysfs tree, with a recording writer in the login manager's
 * place. Each test fills the tree, builds the backlight over its root, sets levels from 0 to 1,
 * then compares the device's brightness file and the recorded writes. Together they pin down the
 * route of a write: straight to the file when that works, through the writer when the file cannot
 * be opened or refuses the data, and nowhere when there is no usable device.
 */
#include "platform/backlight/LinuxBacklight.h"

#include "support/RecordingBacklightWriter.h"
#include "support/SysfsBacklightTree.h"

#include <QFile>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <unistd.h>

namespace {

struct Device
{
    // The contents are raw text, not numbers, so a case can also hold something unparsable such as
    // "n/a" or "lots".
    const char* name;
    QByteArray maxBrightness;
    QByteArray brightness;
    QByteArray type;
};

} // namespace

TEST(LinuxBacklight, ReadsThePreferredDeviceAsALevel)
{
    struct Case
    {
        const char* name;
        std::vector<Device> devices;
        std::optional<float> level;
        // Null means that no device may be written, which goes together with an empty level in
        // these cases.
        const char* chosen;
    };
    // clang-format off
    const Case cases[] = {
        {"no backlight folder", {}, std::nullopt, nullptr},
        {"one raw device", {{"acpi_video0", "100", "40", "raw"}}, 0.4f, "acpi_video0"},
        {"firmware beats platform and raw", {{"acpi_video0", "100", "10", "raw"}, {"intel_backlight", "1000", "750", "firmware"},
                                             {"thinkpad_screen", "10", "2", "platform"}}, 0.75f, "intel_backlight"},
        {"platform beats raw", {{"a_raw", "100", "10", "raw"}, {"b_platform", "10", "5", "platform"}}, 0.5f, "b_platform"},
        {"first by name among equals", {{"b_panel", "10", "3", "raw"}, {"a_panel", "10", "6", "raw"}}, 0.6f, "a_panel"},
        {"a zero range is no device", {{"broken", "0", "0", "firmware"}, {"good", "10", "1", "raw"}}, 0.1f, "good"},
        {"above its maximum reads as full", {{"panel", "100", "120", "raw"}}, 1.0f, "panel"},
        {"unreadable level", {{"panel", "100", "n/a", "raw"}}, std::nullopt, nullptr},
        {"missing level", {{"panel", "100", "", "raw"}}, std::nullopt, nullptr},
        {"unreadable maximum", {{"panel", "lots", "5", "raw"}}, std::nullopt, nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SysfsBacklightTree tree;
        for (const Device& device : c.devices)
            tree.addDevice(QString::fromLatin1(device.name), device.maxBrightness, device.brightness, device.type);
        RecordingBacklightWriter logind;
        LinuxBacklight backlight(tree.root(), logind);

        EXPECT_EQ(backlight.brightness(), c.level);
        // Writing zero shows which device was picked: its file must turn to "0" while the files of
        // the others keep their text.
        backlight.setBrightness(0.0f);
        for (const Device& device : c.devices) {
            const bool written = c.chosen && QByteArray(device.name) == c.chosen;
            EXPECT_EQ(tree.brightness(QString::fromLatin1(device.name)), written ? "0" : device.brightness)
                << device.name;
        }
        // The files here are writable, so the login manager must not be asked as well.
        EXPECT_TRUE(logind.writes.empty());
    }
}

TEST(LinuxBacklight, WritesRoundedRawValuesWithinRange)
{
    struct Case
    {
        float level;
        QByteArray raw;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The raw value is the level times 4242, rounded: 0.24 gives 1018.08 and so 1018, 0.05 gives
    // 212.1 and so 212. Levels outside 0 to 1 are clamped, and NaN, which compares false with both
    // bounds, must come out as 0.
    const Case cases[] = {{0.24f, "1018"}, {0.05f, "212"}, {1.0f, "4242"}, {1.5f, "4242"}, {-0.5f, "0"}, {nan, "0"}};
    SysfsBacklightTree tree;
    tree.addDevice(QStringLiteral("intel_backlight"), "4242", "3000", "firmware");
    RecordingBacklightWriter logind;
    LinuxBacklight backlight(tree.root(), logind);
    ASSERT_TRUE(backlight.brightness());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        backlight.setBrightness(c.level);
        EXPECT_EQ(tree.brightness(QStringLiteral("intel_backlight")), c.raw);
    }
}

TEST(LinuxBacklight, AFileItCannotWriteGoesThroughTheLoginManager)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write any file, so the file cannot be made unwritable here";
    SysfsBacklightTree tree;
    tree.addDevice(QStringLiteral("intel_backlight"), "1000", "800", "firmware");
    // Taking the write permission away has to follow addDevice(), which creates the file with its
    // contents. Reading stays possible, so the device is still found.
    QFile::setPermissions(tree.brightnessPath(QStringLiteral("intel_backlight")), QFile::ReadOwner | QFile::ReadOther);
    RecordingBacklightWriter logind;
    LinuxBacklight backlight(tree.root(), logind);

    ASSERT_EQ(backlight.brightness(), 0.8f);
    backlight.setBrightness(0.24f);
    backlight.waitForWrites();
    // 0.24f lies slightly below 0.24, so its exact product with 1000 is just under 240; rounding
    // gives 240 where cutting off could give 239.
    const std::vector<RecordingBacklightWriter::Write> expected = {{"backlight", "intel_backlight", 240}};
    EXPECT_EQ(logind.writes, expected);
    // waitForWrites() has to be passed on to the writer, once.
    EXPECT_EQ(logind.waits, 1);
    EXPECT_EQ(tree.brightness(QStringLiteral("intel_backlight")), "800");
}

TEST(LinuxBacklight, AWriteTheDeviceRefusesGoesThroughTheLoginManager)
{
    SysfsBacklightTree tree;
    tree.addDevice(QStringLiteral("intel_backlight"), "1000", "800", "firmware");
    RecordingBacklightWriter logind;
    LinuxBacklight backlight(tree.root(), logind);
    // Read before the file is swapped, because /dev/full yields zero bytes instead of a number.
    ASSERT_EQ(backlight.brightness(), 0.8f);

    // A writable file whose every write fails, as a driver's does when it rejects the value.
    const QString path = tree.brightnessPath(QStringLiteral("intel_backlight"));
    // QFile::link() does not replace an existing file, so the old one has to go first.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), path));
    backlight.setBrightness(0.24f);
    const std::vector<RecordingBacklightWriter::Write> expected = {{"backlight", "intel_backlight", 240}};
    EXPECT_EQ(logind.writes, expected);
}

TEST(LinuxBacklight, WithoutADeviceWritesNothing)
{
    SysfsBacklightTree tree;
    RecordingBacklightWriter logind;
    LinuxBacklight backlight(tree.root(), logind);
    EXPECT_EQ(backlight.brightness(), std::nullopt);
    backlight.setBrightness(0.5f);
    EXPECT_TRUE(logind.writes.empty());
}
