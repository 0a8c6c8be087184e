/*
 * Exercises HidrawService on a made-up sysfs and device folder. devices() lists what sysfs
 * describes, openDevice() turns an entry into a readable device or a status telling why not, and
 * the device then delivers reports until it is interrupted or its node goes away. The access help
 * is plain text built from a device's IDs.
 */
#include "platform/hid/HidrawService.h"

#include "support/FakeHidrawTree.h"

#include <array>
#include <fstream>
#include <future>
#include <gtest/gtest.h>

TEST(HidrawService, ListsDevicesInNodeOrderWithTheirIdentity)
{
    FakeHidrawTree tree;
    // Added out of order on purpose. The list goes by number, 2, 3, 10, whereas sorting names as
    // text would put hidraw10 first.
    tree.addDevice("hidraw10", 0x046D, 0xC52B, FakeHidrawTree::motionSensorDescriptor);
    tree.addDevice("hidraw2", FakeHidrawTree::appleVendorID, 0x8104, FakeHidrawTree::lidAngleDescriptor);
    tree.addDevice("hidraw3", FakeHidrawTree::appleVendorID, 0x0001, {0x06, 0x00, 0xFF, 0xA1});
    // An entry without a HID identity (a half-removed device) is left out.
    std::filesystem::create_directories(tree.sysfsRoot() / "class" / "hidraw" / "hidraw4" / "device");
    std::ofstream(tree.sysfsRoot() / "class" / "hidraw" / "hidraw4" / "device" / "uevent") << "DRIVER=x\n";

    const auto devices = HidrawService(tree.sysfsRoot(), tree.devRoot()).devices();

    ASSERT_TRUE(devices);
    ASSERT_EQ(devices->size(), 3u);
    EXPECT_EQ((*devices)[0].name, "hidraw2");
    EXPECT_EQ((*devices)[0].nodePath, (tree.devRoot() / "hidraw2").string());
    EXPECT_EQ((*devices)[0].bus, 3);
    EXPECT_EQ((*devices)[0].vendorID, 0x05ACu);
    EXPECT_EQ((*devices)[0].productID, 0x8104u);
    EXPECT_EQ((*devices)[0].collections, (std::vector<HidUsage>{{0x20, 0x8A}}));
    // A descriptor that ends too early costs the device its collections but not its place in the
    // list.
    EXPECT_TRUE((*devices)[1].collections.empty()); // cut-off descriptor
    EXPECT_EQ((*devices)[2].name, "hidraw10");
    EXPECT_TRUE((*devices)[2].hasPrimaryUsage({0xFF00, 3}));
}

TEST(HidrawService, NoHidrawClassGivesNoList)
{
    FakeHidrawTree tree;
    std::filesystem::remove_all(tree.sysfsRoot() / "class" / "hidraw");
    // A missing class folder gives no list at all, which callers can tell from a list with no
    // devices.
    EXPECT_FALSE(HidrawService(tree.sysfsRoot(), tree.devRoot()).devices());
}

TEST(HidrawService, OpenReportsWhyANodeCannotBeOpened)
{
    FakeHidrawTree tree;
    // Sysfs still describes this device but it has no node to open, the one case with a status of
    // its own.
    tree.addDevice("hidraw0", 1, 1, {}, FakeHidrawTree::Node::missing);
    tree.addDevice("hidraw1", 1, 1, {}, FakeHidrawTree::Node::socket);
    HidrawService hid(tree.sysfsRoot(), tree.devRoot());
    const auto devices = hid.devices().value();

    const auto missing = hid.openDevice(devices[0]);
    EXPECT_EQ(missing.status, HidService::OpenStatus::missingNode);
    EXPECT_FALSE(missing.device);
    const auto refused = hid.openDevice(devices[1]);
    EXPECT_EQ(refused.status, HidService::OpenStatus::failed);
    // Linux answers open() on a socket file with ENXIO, and that code must reach the caller
    // unchanged.
    EXPECT_EQ(refused.error, ENXIO);
}

TEST(HidrawService, AccessHelpGivesTheUdevRuleOfTheDevice)
{
    struct Case
    {
        std::uint32_t vendorID;
        std::uint32_t productID;
        // The kernel names HID devices as bus:vendor:product.instance in upper-case hex, and udev
        // matches with case. The stars leave the bus and the instance open.
        const char* kernels;
    };
    const Case cases[] = {
        {0x05AC, 0x8104, "*:05AC:8104.*"},
        {0x05AC, 0x00ab, "*:05AC:00AB.*"}, // upper-case, four digits
        {0x046d, 0xc52b, "*:046D:C52B.*"},
    };
    FakeHidrawTree tree;
    const HidrawService hid(tree.sysfsRoot(), tree.devRoot());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kernels);
        // Only the two IDs are filled in, so the rule must not depend on other fields.
        HidDeviceInfo device;
        device.vendorID = c.vendorID;
        device.productID = c.productID;
        const std::string rule = std::string("SUBSYSTEM==\"hidraw\", KERNELS==\"") + c.kernels + "\", TAG+=\"uaccess\"";
        EXPECT_EQ(HidrawService::udevRule(device), rule);
        EXPECT_EQ(hid.accessHelp(device),
                  "To let the logged-in user read it, add this line to /etc/udev/rules.d/70-bonkly.rules: " + rule);
    }
}

TEST(HidrawService, DeviceReadsReportsUntilInterruptedOrGone)
{
    FakeHidrawTree tree;
    tree.addDevice("hidraw0", 1, 1, {});
    HidrawService hid(tree.sysfsRoot(), tree.devRoot());
    const auto devices = hid.devices().value();
    auto first = hid.openDevice(devices[0]);
    ASSERT_EQ(first.status, HidService::OpenStatus::opened);
    std::array<std::uint8_t, 256> buffer{};

    const std::array<std::uint8_t, 3> report = {1, 2, 3};
    tree.writeReport("hidraw0", report);
    EXPECT_EQ(first.device->readReport(buffer), 3u);
    EXPECT_EQ(buffer[2], 3);

    // A reader blocked with nothing to read is released by interrupt(), and stays released.
    auto blocked = std::async(std::launch::async, [&] { return first.device->readReport(buffer); });
    first.device->interrupt();
    EXPECT_FALSE(blocked.get());
    tree.writeReport("hidraw0", report);
    EXPECT_FALSE(first.device->readReport(buffer));

    // A fresh open has its own interrupt; the writer going away ends its reads.
    auto second = hid.openDevice(devices[0]);
    // These three bytes are the report written after the interrupt, which the first handle left
    // unread.
    EXPECT_EQ(second.device->readReport(buffer), 3u);
    tree.hangUp("hidraw0");
    EXPECT_FALSE(second.device->readReport(buffer));
}

TEST(HidrawService, FeatureReportOfANonHidNodeFails)
{
    FakeHidrawTree tree;
    tree.addDevice("hidraw0", FakeHidrawTree::appleVendorID, 0x8104, FakeHidrawTree::lidAngleDescriptor);
    HidrawService hid(tree.sysfsRoot(), tree.devRoot());
    auto opened = hid.openDevice(hid.devices().value()[0]);
    std::array<std::uint8_t, 8> report{};
    // The node accepts opening but is no HID device, so the request for the report fails.
    EXPECT_FALSE(opened.device->getFeatureReport(1, report));
    EXPECT_EQ(report[0], 1); // the request names the report
}
