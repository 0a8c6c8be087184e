/*
 * Points the USB service at temporary folders instead of the real system trees, to check its
 * counting and its behaviour without a mount table.
 */
#include "platform/usb/LinuxUsbService.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

TEST(LinuxUsbService, CountsControllersDevicesAndInterfaces)
{
    QTemporaryDir dir;
    const std::filesystem::path sys = dir.path().toStdString();
    LinuxUsbService usb(sys, sys / "proc");
    EXPECT_EQ(usb.countUSBDevices(), 0); // no USB bus at all

    const auto devices = sys / "bus" / "usb" / "devices";
    for (const char* entry : {"usb1", "1-0:1.0", "1-2", "1-2:1.0", "1-2:1.1"})
        std::filesystem::create_directories(devices / entry);
    // Entries with a colon are interfaces and count like devices: usb1, 1-2 and three interfaces
    // make 5.
    EXPECT_EQ(usb.countUSBDevices(), 5);
}

TEST(LinuxUsbService, UnreadableMountTableStaysQuiet)
{
    QTemporaryDir dir;
    LinuxUsbService usb(dir.path().toStdString(), dir.path().toStdString());
    int events = 0;
    // The folder is empty, so there is no table to open; starting and stopping must still work.
    usb.startVolumeNotifications([&] { ++events; });
    usb.startDeviceNotifications([&] { ++events; });
    usb.stopVolumeNotifications();
    usb.stopDeviceNotifications();
    EXPECT_EQ(events, 0);
}
