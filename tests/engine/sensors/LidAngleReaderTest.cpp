/*
 * Exercises the reader from probe to smoothed speed. The constructor probes and logs the findings,
 * start() opens the device for polling, and each good feature report goes to the sample callback
 * as angle, speed and label. The probe test uses the real hidraw service over a fake sysfs and
 * /dev tree; the others use FakeLidSensor, whose shared state they change between reads. Most of
 * them call readAngle() directly, so no event loop runs and the number of samples is under the
 * test's control.
 */
#include "engine/sensors/LidAngleReader.h"

#include "FakeLidSensor.h"
#include "platform/hid/HidrawService.h"
#include "platform/hid/SysfsMachineModelSource.h"
#include "support/DiagnosticsCapture.h"
#include "support/FakeClock.h"
#include "support/FakeHidrawTree.h"

#include <QEventLoop>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class FixedModel final : public MachineModelSource
{
public:
    explicit FixedModel(std::string identifier)
        : m_identifier(std::move(identifier))
    {}
    std::string modelIdentifier() const override { return m_identifier; }

private:
    std::string m_identifier;
};

struct Sample
{
    double angle;
    double velocity;
    std::string label;
};

// The reader is declared last and so destroyed first, while the sensor, model and clock it was
// given still exist. The capture comes before it because the reader logs while it is being built.
struct LidFixture
{
    explicit LidFixture(const char* model = "Mac14,2")
        : model(model)
    {}

    std::vector<Sample> samples;
    FakeClock clock{0};
    FakeLidSensor sensor;
    FixedModel model;
    DiagnosticsCapture capture;
    std::unique_ptr<LidAngleReader> reader;

    // Building the reader runs the probe, so its lines are already in the capture when this
    // returns; tests that look at later lines clear them first. The callback holds the fixture's
    // address, so the fixture must not be copied or moved afterwards.
    LidAngleReader& make()
    {
        reader = std::make_unique<LidAngleReader>(sensor, model, clock);
        reader->setOnSample([this](double angle, double velocity, const std::string& label) {
            samples.push_back({angle, velocity, label});
        });
        return *reader;
    }
};

} // namespace

TEST(LidAngleReader, ProbesHidrawAndExplainsTheResult)
{
    struct Case
    {
        const char* name;
        const char* productName;
        void (*setUp)(FakeHidrawTree&);
        std::vector<std::string> lines;
    };
    // The error text is ENXIO, which Linux gives when open() is called on a socket file. It does
    // not depend on the user's rights, so the case also works for root.
    const std::string refusedNode = "/hidraw0: No such device or address. To let the logged-in user read it, add "
                                    "this line to /etc/udev/rules.d/70-bonkly.rules: SUBSYSTEM==\"hidraw\", "
                                    "KERNELS==\"*:05AC:8104.*\", TAG+=\"uaccess\"";
    // The vendor ID matters as well as the descriptor: the last case uses the product ID and
    // descriptor of the second under another vendor, and nothing is found. A matching device that
    // cannot be opened is still reported as vendor-specific hardware, with the help line after the
    // status.
    const std::vector<Case> cases = {
        {"nothing on an unknown model",
         "ThinkPad X1 Carbon\n",
         [](FakeHidrawTree&) {},
         {"[LAS] Model: ThinkPad X1 Carbon",
          "[LAS] Hardware support: unknown (ThinkPad X1 Carbon)",
          "[LAS] Probe: not found",
          "[LAS] Status: No lid angle sensor detected on this computer."}},
        {"the vendor's device that answers no feature report",
         "MacBookPro18,3\n",
         [](FakeHidrawTree& tree) {
             tree.addDevice("hidraw0", FakeHidrawTree::appleVendorID, 0x8104, FakeHidrawTree::lidAngleDescriptor);
         },
         {"[LAS] Model: MacBookPro18,3",
          "[LAS] Hardware support: supported (MacBook Pro (14-inch, 2021))",
          "[LAS] Probe: found (vendor-specific UsagePage 0xFF00)",
          "[LAS] Status: MacBook Pro (14-inch, 2021) has lid angle hardware, but it is exposed through an "
          "unsupported vendor-specific HID interface."}},
        // The help line names the node in the test's own /dev, so it is completed below.
        {"the standard device whose node refuses to open",
         "Mac14,2\n",
         [](FakeHidrawTree& tree) {
             tree.addDevice("hidraw0",
                            FakeHidrawTree::appleVendorID,
                            0x8104,
                            FakeHidrawTree::lidAngleDescriptor,
                            FakeHidrawTree::Node::socket);
         },
         {"[LAS] Model: Mac14,2",
          "[LAS] Hardware support: supported (MacBook Air (M2, 2022))",
          "[LAS] Probe: found (vendor-specific UsagePage 0xFF00)",
          "[LAS] Status: MacBook Air (M2, 2022) has lid angle hardware, but it is exposed through an unsupported "
          "vendor-specific HID interface.",
          "Cannot open the lid angle sensor "}},
        {"another maker's sensor of the same usage on a desktop",
         "Macmini9,1\n",
         [](FakeHidrawTree& tree) { tree.addDevice("hidraw0", 0x046D, 0x8104, FakeHidrawTree::lidAngleDescriptor); },
         {"[LAS] Model: Macmini9,1",
          "[LAS] Hardware support: unsupported (Desktop Macs do not have a lid angle sensor.)",
          "[LAS] Probe: not found",
          "[LAS] Status: Desktop Macs do not have a lid angle sensor."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHidrawTree tree;
        c.setUp(tree);
        std::filesystem::create_directories(tree.sysfsRoot() / "class" / "dmi" / "id");
        // The temporary stream is closed at the end of this statement, so the name is on disk
        // before the model source reads it. The line break in the product name must not reach the
        // expected lines.
        std::ofstream(tree.sysfsRoot() / "class" / "dmi" / "id" / "product_name") << c.productName;
        HidrawService hid(tree.sysfsRoot(), tree.devRoot());
        SysfsMachineModelSource model(tree.sysfsRoot());
        SteadyClock clock;
        // Must exist before the reader, whose constructor writes the lines under test.
        DiagnosticsCapture capture;

        std::vector<std::string> expected = c.lines;
        // Five lines mark the refusing-node case. Its last line needs the path of this round's
        // /dev, which did not exist when the table was built.
        if (expected.size() == 5)
            expected.back() += tree.devRoot().string() + refusedNode;

        LidAngleReader reader(hid, model, clock);
        EXPECT_EQ(capture.lines(), expected);
        // Without a standard sensor start() refuses, and it adds no line to what the probe has
        // logged.
        EXPECT_FALSE(reader.start());
        EXPECT_EQ(capture.lines().size(), expected.size());
    }
}

TEST(LidAngleReader, PollsTheAnsweringDeviceOnTheTimer)
{
    LidFixture lid;
    LidAngleReader& reader = lid.make();
    EXPECT_EQ(lid.capture.lines().back(), "[LAS] Status: Lid angle sensor detected and ready.");
    EXPECT_EQ(reader.diagnostic().probeResult.kind(), LidAngleProbeResult::Case::foundStandard);
    EXPECT_EQ(lid.sensor.state().openDevices, 0); // the probe closes what it opened
    lid.capture.clear();

    ASSERT_TRUE(reader.start());
    // Starting a running reader succeeds but neither logs again nor opens a second device, as the
    // next two checks show.
    EXPECT_TRUE(reader.start());
    EXPECT_EQ(lid.capture.lines(), std::vector<std::string>{"Lid angle sensor started"});
    EXPECT_EQ(lid.sensor.state().openDevices, 1);

    QEventLoop loop;
    // Only a guard against hanging: if it fires first, the sample count below fails the test.
    // Normally the third sample ends the loop.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    reader.setOnSample([&](double angle, double, const std::string& label) {
        lid.samples.push_back({angle, 0, label});
        if (lid.samples.size() == 3)
            loop.quit();
    });
    loop.exec();
    ASSERT_EQ(lid.samples.size(), 3u);
    EXPECT_EQ(lid.samples[0].angle, 90);
    EXPECT_EQ(lid.samples[0].label, "Lid mostly open");

    reader.stop();
    reader.stop();
    EXPECT_FALSE(reader.isRunning());
    EXPECT_EQ(lid.sensor.state().openDevices, 0);
    const int reads = lid.sensor.state().featureReads;
    // A stopped reader has no device to ask, so the number of feature requests must stay as it
    // was.
    reader.readAngle();
    EXPECT_EQ(lid.sensor.state().featureReads, reads);
}

TEST(LidAngleReader, DeviceThatWillNotOpenIsLoggedAndNotKept)
{
    LidFixture lid;
    LidAngleReader& reader = lid.make();
    lid.capture.clear();
    // Set only after make(), so the probe succeeds and the failure meets start() alone. The EACCES
    // from the fake becomes "Permission denied" in the log, followed by the service's own help
    // text.
    lid.sensor.state().failOpen = true;

    EXPECT_FALSE(reader.start());
    EXPECT_FALSE(reader.isRunning());
    EXPECT_EQ(
        lid.capture.lines(),
        (std::vector<std::string>{
            "Failed to open lid angle sensor",
            "Cannot open the lid angle sensor /dev/hidraw5: Permission denied. Grant access to the lid sensor."}));
}

TEST(LidAngleReader, ReportsAngleAndPositionLabel)
{
    struct Case
    {
        std::uint16_t angle;
        const char* label;
    };
    // The values sit on both sides of each limit: a label changes at 5, 45, 90 and 120 degrees,
    // and the limit itself belongs to the wider position.
    const std::vector<Case> cases = {{0, "Lid is closed"},
                                     {4, "Lid is closed"},
                                     {5, "Lid slightly open"},
                                     {44, "Lid slightly open"},
                                     {45, "Lid partially open"},
                                     {89, "Lid partially open"},
                                     {90, "Lid mostly open"},
                                     {119, "Lid mostly open"},
                                     {120, "Lid fully open"},
                                     {300, "Lid fully open"}}; // 0x2C, 0x01: the high byte counts
    LidFixture lid;
    LidAngleReader& reader = lid.make();
    ASSERT_TRUE(reader.start());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        lid.sensor.state().angle = c.angle;
        reader.readAngle();
        ASSERT_FALSE(lid.samples.empty());
        EXPECT_EQ(lid.samples.back().angle, c.angle);
        EXPECT_EQ(lid.samples.back().label, c.label);
    }
}

TEST(LidAngleReader, SkipsFailedAndShortReports)
{
    LidFixture lid;
    LidAngleReader& reader = lid.make();
    ASSERT_TRUE(reader.start());
    lid.sensor.state().failReads = true;
    reader.readAngle();
    lid.sensor.state().failReads = false;
    // The fake still fills in three bytes, so the reader can reject this report only by its
    // length.
    lid.sensor.state().reportLength = 2;
    reader.readAngle();
    EXPECT_TRUE(lid.samples.empty());
    // More bytes than the three needed are accepted; the angle is still taken from the start of
    // the report.
    lid.sensor.state().reportLength = 8;
    reader.readAngle();
    EXPECT_EQ(lid.samples.size(), 1u);
}

TEST(LidAngleReader, SmoothsTheLidSpeed)
{
    // A quick opening, a still lid, a gap of more than a second, and a creeping movement that is counted
    // only once it has added up to half a degree.
    struct Step
    {
        // Multiples of 1/32 s are exact in binary, so the time differences carry no rounding of
        // their own.
        double time;
        std::uint16_t angle;
        double velocity;
    };
    // Each sample moves the smoothed angle a twentieth of the way to the raw one: 0.95 x 100 +
    // 0.05 x 120 = 101. A counted movement gives 0.3 of the new speed plus 0.7 of the old. In the
    // last row 0.8775 x 32 = 28.08 deg/s, and 0.3 x 28.08 + 0.7 x 0.768 = 8.9616. The 200 after
    // the gap is not blended in, as the next row starts from 101 again: 0.95 x 101 + 0.05 x 110 =
    // 101.45.
    const std::vector<Step> steps = {
        {0.0, 100, 0.0},       // first sample: the speed is untouched
        {0.03125, 120, 9.6},   // smoothed 101: 1 degree in 1/32 s is 32 deg/s, weighted 0.3
        {0.0625, 101, 4.8},    // still: halved
        {0.09375, 101, 1.92},  // still, and more than 50 ms since the movement: halved and x 0.8
        {1.5, 200, 1.92},      // a gap of 1.4 s only restarts the clock
        {1.53125, 110, 0.768}, // smoothed 101.45: under half a degree, not counted
        {1.5625, 110, 8.9616}, // smoothed 101.8775: counted as 0.8775 degrees over the last 1/32 s
    };
    LidFixture lid;
    LidAngleReader& reader = lid.make();
    ASSERT_TRUE(reader.start());
    for (const auto& step : steps) {
        SCOPED_TRACE(step.time);
        lid.clock.set(step.time);
        lid.sensor.state().angle = step.angle;
        reader.readAngle();
        // The angle passed on is the raw one; smoothing serves the speed alone.
        EXPECT_EQ(lid.samples.back().angle, step.angle);
        EXPECT_NEAR(lid.samples.back().velocity, step.velocity, 1e-9);
    }
}
