/*
 * Checks the accelerometer reader from raw report bytes to samples, log lines and thread
 * behaviour. Some tests pass reports straight to handleReport() on the test's own thread. Others
 * call start() on a fake hidraw tree, write reports to its device node and wait until SampleLog
 * has received them from the sensor thread. The log must outlive the reader's thread, so it is
 * declared before the reader.
 */
#include "engine/sensors/AccelerometerReader.h"

#include "platform/hid/HidrawService.h"
#include "support/DiagnosticsCapture.h"
#include "support/FakeHidrawTree.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

struct Sample
{
    double x, y, z;
    std::string threadName;
    int thread; // unique per thread, unlike pthread_t and thread ids, which are reused
};

int threadSerial()
{
    static std::atomic<int> next{0};
    // The initializer runs once in each thread, on its first call, so a thread keeps its number
    // and a later thread gets a new one.
    thread_local const int serial = ++next;
    return serial;
}

// Collects samples from the sensor thread; the test waits on it instead of sleeping.
class SampleLog
{
public:
    // The returned callback holds a bare pointer to this log. It may be called for as long as the
    // log exists.
    AccelerometerReader::SampleCallback callback()
    {
        return [this](double x, double y, double z) {
            // Linux thread names take at most 16 bytes, the ending zero included. The name is read
            // here because the callback runs on the thread that delivers the sample.
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            std::lock_guard lock(m_mutex);
            m_samples.push_back({x, y, z, name, threadSerial()});
            m_arrived.notify_all();
        };
    }

    // Returns false if the samples have not come within 20 seconds. The count is tested under the
    // lock before waiting, so samples that arrived earlier are not missed.
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::seconds(20), [&] { return m_samples.size() >= count; });
    }

    std::vector<Sample> samples()
    {
        // Returns a copy, so the caller can go through it without the lock.
        std::lock_guard lock(m_mutex);
        return m_samples;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Sample> m_samples;
};

// Builds the 18-byte layout, with three signed 32-bit values at bytes 6, 10 and 14. A value of
// 65536 stands for 1 g.
std::vector<std::uint8_t> fullReport(std::int32_t x, std::int32_t y, std::int32_t z)
{
    std::vector<std::uint8_t> report(18, 0);
    std::memcpy(report.data() + 6, &x, 4);
    std::memcpy(report.data() + 10, &y, 4);
    std::memcpy(report.data() + 14, &z, 4);
    return report;
}

// Builds a report with three signed 16-bit values in a row, where 16384 stands for 1 g. They take
// 6 bytes, so offset + 6 must not exceed length. memcpy is used because the offset may be odd.
std::vector<std::uint8_t>
scanReport(std::size_t length, std::size_t offset, std::int16_t x, std::int16_t y, std::int16_t z)
{
    std::vector<std::uint8_t> report(length, 0);
    std::memcpy(report.data() + offset, &x, 2);
    std::memcpy(report.data() + offset + 2, &y, 2);
    std::memcpy(report.data() + offset + 4, &z, 2);
    return report;
}

// The service takes its paths from the tree, so `tree` must be declared before `hid`. The
// constructor body runs after both are built, so the service is created while the device is not
// yet there.
struct Fixture
{
    Fixture()
    {
        tree.addDevice("hidraw1", FakeHidrawTree::appleVendorID, 0x8104, FakeHidrawTree::motionSensorDescriptor);
    }

    FakeHidrawTree tree;
    HidrawService hid{tree.sysfsRoot(), tree.devRoot()};
};

} // namespace

TEST(AccelerometerReader, DecodesEachReportLayout)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> report;
        std::optional<std::array<double, 3>> expected;
    };
    // The 32-bit values stay zero and are rejected as too weak. Bytes 4 and 5 lie before them, so
    // only the 16-bit scan sees the 1 g put there.
    std::vector<std::uint8_t> zeroTripleOverScan = fullReport(0, 0, 0);
    std::memcpy(zeroTripleOverScan.data() + 4, "\x00\x40", 2); // 16-bit z = 16384 at k = 0
    // A magnitude passes from 0.2 g up to, but not including, 25 g. In 32-bit units 0.2 g is
    // 13107.2, which parts 13107 from 13108, and 25 g is exactly 1638400. The scan stops at offset
    // 3: in the 10-byte report filled at offset 4, the only non-zero byte is the last, byte 9, and
    // a triple read at offset 3 ends at byte 8.
    const std::vector<Case> cases = {
        {"32-bit layout", fullReport(0, 0, 65536), std::array{0.0, 0.0, 1.0}},
        {"32-bit signed values", fullReport(-32768, 16384, -65536), std::array{-0.5, 0.25, -1.0}},
        {"32-bit just under 25 g", fullReport(0, 0, 1638399), std::array{0.0, 0.0, 1638399 / 65536.0}},
        {"32-bit at exactly 25 g is dropped", fullReport(0, 0, 1638400), std::nullopt},
        {"32-bit just under 0.2 g is dropped", fullReport(0, 0, 13107), std::nullopt},
        {"32-bit just over 0.2 g", fullReport(0, 0, 13108), std::array{0.0, 0.0, 13108 / 65536.0}},
        {"all zeros are dropped", fullReport(0, 0, 0), std::nullopt},
        {"implausible 32-bit triple falls back to the scan", zeroTripleOverScan, std::array{0.0, 0.0, 1.0}},
        {"6 bytes scanned at offset 0", scanReport(6, 0, 0, -16384, 0), std::array{0.0, -1.0, 0.0}},
        {"8 bytes scanned up to offset 2", scanReport(8, 2, 0, 0, 16384), std::array{0.0, 0.0, 1.0}},
        {"unaligned offset 3 of a 10-byte report", scanReport(10, 3, 0, 0, 16384), std::array{0.0, 0.0, 1.0}},
        {"offset 4 of a 10-byte report is never scanned", scanReport(10, 4, 0, 0, 16384), std::nullopt},
        {"5 bytes are dropped", std::vector<std::uint8_t>{0x00, 0x40, 0x00, 0x00, 0x00}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiagnosticsCapture capture;
        Fixture fixture;
        AccelerometerReader reader(fixture.hid);
        std::optional<std::array<double, 3>> got;
        reader.setOnSample([&](double x, double y, double z) { got = std::array{x, y, z}; });
        reader.handleReport(c.report.data(), c.report.size());
        // The counter rises for dropped reports as well, so it is 1 in every case.
        EXPECT_EQ(reader.decimationCounter(), 1);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_DOUBLE_EQ((*got)[axis], (*c.expected)[axis]);
        }
    }
}

TEST(AccelerometerReader, LogsFirstSampleOnceAndEvery48000Samples)
{
    DiagnosticsCapture capture;
    Fixture fixture;
    AccelerometerReader reader(fixture.hid);
    const auto upright = fullReport(0, 0, 65667); // 1.002 g
    const auto dropped = fullReport(0, 0, 0);
    // Sent first to show that a dropped report does not use up the first-sample line. It moves the
    // decimation counter but not the accepted count, hence 96001 against 96000 below.
    reader.handleReport(dropped.data(), dropped.size());
    for (int i = 0; i < 96000; ++i)
        reader.handleReport(upright.data(), upright.size());

    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"Accelerometer streaming OK \u2014 first sample mag=1.002g",
                                        "Accelerometer alive: 48000 samples",
                                        "Accelerometer alive: 96000 samples"}));
    EXPECT_EQ(reader.acceptedSamples(), 96000);
    EXPECT_EQ(reader.decimationCounter(), 96001);
}

TEST(AccelerometerReader, StartFailsWithTheLinesOfEachCause)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything and get
        // the tree as their argument.
        void (*setUp)(FakeHidrawTree&);
        std::vector<std::string> lines;
        bool unreadable;
    };
    // A refused node adds a line with its path in the test's /dev, its reason and the rule that allows it.
    const auto refused = [](const FakeHidrawTree& tree, const char* reason) {
        // The path names hidraw0, so a case marked unreadable must add its device under that name.
        return "Cannot open the motion sensor " + (tree.devRoot() / "hidraw0").string() + ": " + reason +
               ". To let the logged-in user read it, add this line to /etc/udev/rules.d/70-bonkly.rules: "
               "SUBSYSTEM==\"hidraw\", KERNELS==\"*:05AC:8104.*\", TAG+=\"uaccess\"";
    };
    const std::vector<Case> cases = {
        {"no hidraw class at all",
         [](FakeHidrawTree& tree) { std::filesystem::remove_all(tree.sysfsRoot() / "class" / "hidraw"); },
         {"No AppleSPUHIDDevice services found"},
         false},
        {"no HID devices", [](FakeHidrawTree&) {}, {"No accelerometer device found among SPU devices"}, false},
        {"another maker's vendor-defined device, and Apple's lid sensor",
         [](FakeHidrawTree& tree) {
             tree.addDevice("hidraw0", 0x046D, 0xC52B, FakeHidrawTree::motionSensorDescriptor);
             // The lid sensor shares the vendor and product ids of the motion sensor, so only the
             // report descriptor tells them apart.
             tree.addDevice("hidraw1", FakeHidrawTree::appleVendorID, 0x8104, FakeHidrawTree::lidAngleDescriptor);
         },
         {"No accelerometer device found among SPU devices"},
         false},
        {"sensor listed without a device node",
         [](FakeHidrawTree& tree) {
             // The device is found in sysfs but has no node under /dev, so opening it fails with
             // ENOENT.
             tree.addDevice("hidraw0",
                            FakeHidrawTree::appleVendorID,
                            0x8104,
                            FakeHidrawTree::motionSensorDescriptor,
                            FakeHidrawTree::Node::missing);
         },
         {"Failed to create IOHIDDevice", "No such file or directory"},
         true},
        // A socket refuses open() with ENXIO even for root, who opens any mode-000 node.
        {"node that refuses to open",
         [](FakeHidrawTree& tree) {
             // -6 is the negated ENXIO, and 0xfffffffa is the same number written as 32 bits.
             tree.addDevice("hidraw0",
                            FakeHidrawTree::appleVendorID,
                            0x8104,
                            FakeHidrawTree::motionSensorDescriptor,
                            FakeHidrawTree::Node::socket);
         },
         {"Failed to open accelerometer: -6 (0xfffffffa)", "No such device or address"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHidrawTree tree;
        c.setUp(tree);
        std::vector<std::string> expected = c.lines;
        // These cases keep only the system's reason as their last line. The full line needs the
        // path of this case's tree, so it is put together here.
        if (c.unreadable)
            expected.back() = refused(tree, c.lines.back().c_str());
        HidrawService hid(tree.sysfsRoot(), tree.devRoot());
        DiagnosticsCapture capture;
        AccelerometerReader reader(hid);
        // A failed start must leave the reader not listening. It counts as unreadable only when
        // the sensor was found but its node could not be opened.
        EXPECT_FALSE(reader.start());
        EXPECT_FALSE(reader.isListening());
        EXPECT_EQ(reader.isDeviceUnreadable(), c.unreadable);
        EXPECT_EQ(capture.lines(), expected);
    }
}

TEST(AccelerometerReader, ANodeThatOpensOnALaterStartIsNoLongerUnreadable)
{
    FakeHidrawTree tree;
    const auto add = [&](FakeHidrawTree::Node node) {
        tree.addDevice("hidraw1", FakeHidrawTree::appleVendorID, 0x8104, FakeHidrawTree::motionSensorDescriptor, node);
    };
    add(FakeHidrawTree::Node::socket);
    HidrawService hid(tree.sysfsRoot(), tree.devRoot());
    DiagnosticsCapture capture;
    AccelerometerReader reader(hid);
    ASSERT_FALSE(reader.start());
    EXPECT_TRUE(reader.isDeviceUnreadable());

    // The socket has to go first, so that the same device can come back with a FIFO as its node.
    tree.removeNode("hidraw1");
    add(FakeHidrawTree::Node::fifo);
    ASSERT_TRUE(reader.start());
    // The mark from the failed start is cleared by the one that works.
    EXPECT_FALSE(reader.isDeviceUnreadable());
}

TEST(AccelerometerReader, StreamsReportsOfTheSensorOnANamedThread)
{
    DiagnosticsCapture capture;
    Fixture fixture;
    // A decoy of another maker with the same vendor-defined usage, listed first and fed too.
    fixture.tree.addDevice("hidraw0", 0x046D, 0xC52B, FakeHidrawTree::motionSensorDescriptor);
    // Waiting before the start, so a reader that opened the decoy would deliver a sample with y =
    // 1, and the checks below would fail.
    fixture.tree.writeReport("hidraw0", fullReport(0, 65536, 0));
    SampleLog log;
    AccelerometerReader reader(fixture.hid);
    reader.setOnSample(log.callback());

    ASSERT_TRUE(reader.start());
    // Starting again while listening succeeds and changes nothing: the log below has a single
    // "started" line.
    EXPECT_TRUE(reader.start());
    fixture.tree.writeReport("hidraw1", fullReport(0, 0, 65536));
    ASSERT_TRUE(log.waitFor(1));
    // At offset 0 this report reads as x = 0 and y = 64, about 0.004 g, which is too weak. The
    // scan moves on to offset 1 and finds x = 16384, or 1 g.
    fixture.tree.writeReport("hidraw1", scanReport(8, 1, 16384, 0, 0));
    ASSERT_TRUE(log.waitFor(2));
    reader.stop();
    // A second stop must do no harm.
    reader.stop();

    const auto samples = log.samples();
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].z, 1.0);
    EXPECT_EQ(samples[1].x, 1.0);
    EXPECT_EQ(samples[0].threadName, "bonkly.accel");
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"Accelerometer started (~805Hz full rate, dedicated thread)",
                                        "Accelerometer streaming OK \u2014 first sample mag=1.000g"}));
}

TEST(AccelerometerReader, SensorThreadHasItsHalfMegabyteStack)
{
    Fixture fixture;
    std::size_t stackSize = 0;
    SampleLog log;
    auto record = log.callback();
    AccelerometerReader reader(fixture.hid);
    reader.setOnSample([&](double x, double y, double z) {
        pthread_attr_t attributes;
        // Asks about the calling thread, so it has to be done inside the callback, which runs on
        // the sensor thread.
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stackSize);
        pthread_attr_destroy(&attributes);
        // Must come last: it wakes the test, and its lock makes the stack size written above
        // visible to the test's thread.
        record(x, y, z);
    });
    ASSERT_TRUE(reader.start());
    fixture.tree.writeReport("hidraw1", fullReport(0, 0, 65536));
    ASSERT_TRUE(log.waitFor(1));
    reader.stop();
    EXPECT_EQ(stackSize, AccelerometerReader::threadStackSize);
}

TEST(AccelerometerReader, StopThenStartDeliversEachReportOnceFromOneThread)
{
    DiagnosticsCapture capture;
    Fixture fixture;
    SampleLog log;
    AccelerometerReader reader(fixture.hid);
    reader.setOnSample(log.callback());

    ASSERT_TRUE(reader.start());
    // A value shifted left by 16 is that many g, so each report carries its own number. The
    // highest, 20, stays under the 25 g limit.
    fixture.tree.writeReport("hidraw1", fullReport(1 << 16, 0, 0));
    ASSERT_TRUE(log.waitFor(1));
    reader.stop();
    // Written while stopped: only the new session may read it.
    fixture.tree.writeReport("hidraw1", fullReport(2 << 16, 0, 0));
    // The second session must pick up the report left in the FIFO, which becomes sample 2.
    ASSERT_TRUE(reader.start());
    // A FIFO, unlike hidraw, may join reports that wait together; feed one at a time.
    ASSERT_TRUE(log.waitFor(2));
    for (int value = 3; value <= 20; ++value) {
        fixture.tree.writeReport("hidraw1", fullReport(value << 16, 0, 0));
        ASSERT_TRUE(log.waitFor(static_cast<std::size_t>(value)));
    }
    reader.stop();

    const auto samples = log.samples();
    ASSERT_EQ(samples.size(), 20u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Sample i must read i + 1, so a lost, repeated or reordered report shows up here.
        EXPECT_EQ(samples[i].x, static_cast<double>(i + 1));
        if (i >= 1) {
            // Sample 0 came from the first session. The others must all share the one thread of
            // the second.
            EXPECT_EQ(samples[i].thread, samples[1].thread);
        }
    }
    EXPECT_NE(samples[0].thread, samples[1].thread);
    // The count goes on over a restart: 1 from the first session and 19 from the second.
    EXPECT_EQ(reader.acceptedSamples(), 20);
    EXPECT_EQ(capture.lines().size(), 3u); // two starts and the one first-sample line
}

TEST(AccelerometerReader, DestructionWhileListeningJoinsTheSensorThread)
{
    Fixture fixture;
    SampleLog log;
    {
        // There is no stop() in this block, so the destructor alone has to end the thread.
        AccelerometerReader reader(fixture.hid);
        reader.setOnSample(log.callback());
        ASSERT_TRUE(reader.start());
        fixture.tree.writeReport("hidraw1", fullReport(0, 0, 65536));
        ASSERT_TRUE(log.waitFor(1));
    }
    // Reports after destruction find no thread and no freed buffer.
    fixture.tree.writeReport("hidraw1", fullReport(0, 0, 65536));
    // The log outlives the reader, so a sample from a thread still running could be recorded and
    // would raise the count.
    EXPECT_EQ(log.samples().size(), 1u);
}
