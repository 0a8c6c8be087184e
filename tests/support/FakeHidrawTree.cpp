/*
 * Builds class entries and device nodes below a temporary folder and plays the device's side of
 * each FIFO. addDevice() lays down entry and node, the first writeReport() opens the writing end
 * and keeps it in m_writers, and waitUntilRead() polls that descriptor until the pipe is empty.
 * hangUp() closes it, and removeNode() deletes the node as well.
 */
#include "support/FakeHidrawTree.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// clang-format off
const std::vector<std::uint8_t> FakeHidrawTree::motionSensorDescriptor = {
    0x06, 0x00, 0xFF,  // Usage Page (0xFF00)
    0x09, 0x03,        // Usage (3)
    0xA1, 0x01,        // Collection (Application)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x12,        //   Report Count (18)
    0x09, 0x01,        //   Usage (1)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0xC0,              // End Collection
};

const std::vector<std::uint8_t> FakeHidrawTree::lidAngleDescriptor = {
    0x05, 0x20,        // Usage Page (Sensors)
    0x0A, 0x8A, 0x00,  // Usage (0x8A, orientation)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x01,        //   Report ID (1)
    0x0A, 0x7F, 0x04,  //   Usage (hinge angle)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0x68, 0x01,  //   Logical Maximum (360)
    0x75, 0x10,        //   Report Size (16)
    0x95, 0x01,        //   Report Count (1)
    0xB1, 0x02,        //   Feature (Data, Variable, Absolute)
    0xC0,              // End Collection
};
// clang-format on

FakeHidrawTree::FakeHidrawTree()
{
    std::filesystem::create_directories(sysfsRoot() / "class" / "hidraw");
    std::filesystem::create_directories(devRoot());
}

FakeHidrawTree::~FakeHidrawTree()
{
    for (const auto& [name, fd] : m_writers)
        ::close(fd);
    // Closing a bound socket leaves its file in the folder; m_dir removes that afterwards with the
    // rest of the tree.
    for (const int fd : m_sockets)
        ::close(fd);
}

std::filesystem::path FakeHidrawTree::sysfsRoot() const
{
    return std::filesystem::path(m_dir.path().toStdString()) / "sys";
}

std::filesystem::path FakeHidrawTree::devRoot() const
{
    return std::filesystem::path(m_dir.path().toStdString()) / "dev";
}

void FakeHidrawTree::addDevice(const std::string& name,
                               std::uint32_t vendorID,
                               std::uint32_t productID,
                               const std::vector<std::uint8_t>& descriptor,
                               Node node)
{
    const auto device = sysfsRoot() / "class" / "hidraw" / name / "device";
    std::filesystem::create_directories(device);
    char hidID[64];
    // Both IDs are zero-padded to eight hex digits: 0x05AC and 0x1234 give
    // "HID_ID=0003:000005AC:00001234", 29 characters, which fits the buffer.
    std::snprintf(hidID, sizeof hidID, "HID_ID=0003:%08X:%08X", vendorID, productID);
    // The unnamed stream is closed at the end of the statement, so the file is complete before a
    // reader can be pointed at it.
    std::ofstream(device / "uevent") << "DRIVER=hid-generic\n" << hidID << "\nHID_NAME=Fake " << name << "\n";
    // Written with an explicit length because descriptors contain zero bytes, which would end a C
    // string.
    std::ofstream(device / "report_descriptor", std::ios::binary)
        .write(reinterpret_cast<const char*>(descriptor.data()), static_cast<std::streamsize>(descriptor.size()));

    const std::string nodePath = (devRoot() / name).string();
    // Node::missing matches neither this branch nor the next, which leaves the class entry without
    // a node. A name added twice throws, as mkfifo() and bind() refuse an existing path.
    if (node == Node::fifo && ::mkfifo(nodePath.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo failed");
    if (node == Node::socket) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, nodePath.c_str(), sizeof address.sun_path - 1);
        // bind() is what creates the socket file. Nothing has to listen on it, since it is there
        // to be refused by open().
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("socket node failed");
        m_sockets.push_back(fd);
    }
}

void FakeHidrawTree::removeNode(const std::string& name)
{
    // Hanging up comes first: a reader that already has the FIFO open keeps it after the file is
    // deleted and would otherwise see no end.
    hangUp(name);
    std::filesystem::remove(devRoot() / name);
}

void FakeHidrawTree::writeReport(const std::string& name, std::span<const std::uint8_t> report)
{
    auto writer = m_writers.find(name);
    // The descriptor stays open between reports, because closing it after each one would look like
    // an unplugged device to the reader. After hangUp() the next report opens the node afresh.
    if (writer == m_writers.end()) {
        // Read-write, so opening never waits for a reader and the pipe never reports a hang-up early.
        const int fd = ::open((devRoot() / name).c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            throw std::runtime_error("cannot open fake node");
        writer = m_writers.emplace(name, fd).first;
    }
    // The descriptor is blocking, so a full pipe makes this wait for the reader. Writes of up to
    // PIPE_BUF bytes are not split.
    if (::write(writer->second, report.data(), report.size()) != static_cast<ssize_t>(report.size()))
        throw std::runtime_error("short write to fake node");
}

bool FakeHidrawTree::waitUntilRead(const std::string& name, std::chrono::milliseconds timeout)
{
    const auto writer = m_writers.find(name);
    // Without an open writer there is no descriptor to ask, so a device that was never written to
    // counts as read.
    if (writer == m_writers.end())
        return true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int waiting = 0;
        // FIONREAD gives the number of bytes still in the pipe: 18 after one unread 18-byte
        // report, 0 once it is taken.
        if (::ioctl(writer->second, FIONREAD, &waiting) != 0)
            return false;
        if (waiting == 0)
            return true;
        // Tested after the byte count, so even a zero timeout checks the pipe once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::yield();
    }
}

void FakeHidrawTree::hangUp(const std::string& name)
{
    // An unknown name is ignored, which lets removeNode() handle devices that never got a report.
    if (const auto writer = m_writers.find(name); writer != m_writers.end()) {
        ::close(writer->second);
        m_writers.erase(writer);
    }
}
