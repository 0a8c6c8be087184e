#pragma once

#include <QTemporaryDir>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

// A stand-in /sys and /dev in a temporary folder: hidraw class entries with their uevent and binary report
// descriptor, and device nodes that are FIFOs the test feeds with report bytes.
class FakeHidrawTree
{
public:
    enum class Node
    {
        fifo,    // readable stand-in for /dev/hidrawN
        missing, // the class entry exists, the node does not
        socket   // a node that open() refuses with ENXIO
    };

    static constexpr std::uint32_t appleVendorID = 0x05AC;
    // Vendor page 0xFF00, usage 3, one 18-byte input report: the motion sensor's shape.
    static const std::vector<std::uint8_t> motionSensorDescriptor;
    // Sensor page 0x20, usage 0x8A, feature report 1: the lid-angle sensor's shape.
    static const std::vector<std::uint8_t> lidAngleDescriptor;

    FakeHidrawTree();
    ~FakeHidrawTree();
    FakeHidrawTree(const FakeHidrawTree&) = delete;
    FakeHidrawTree& operator=(const FakeHidrawTree&) = delete;

    std::filesystem::path sysfsRoot() const;
    std::filesystem::path devRoot() const;

    void addDevice(const std::string& name,
                   std::uint32_t vendorID,
                   std::uint32_t productID,
                   const std::vector<std::uint8_t>& descriptor,
                   Node node = Node::fifo);
    void removeNode(const std::string& name);

    // Writes one report into the device's FIFO in a single write, so it arrives whole.
    void writeReport(const std::string& name, std::span<const std::uint8_t> report);
    // Waits until the reader has taken every byte written so far; false when `timeout` passed first. Writing
    // one report at a time after this keeps the FIFO from joining reports.
    bool waitUntilRead(const std::string& name, std::chrono::milliseconds timeout);
    // Closes the writing end: the reader sees the device go away.
    void hangUp(const std::string& name);

private:
    QTemporaryDir m_dir;
    std::map<std::string, int> m_writers;
    std::vector<int> m_sockets;
};
