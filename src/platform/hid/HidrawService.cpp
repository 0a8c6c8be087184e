/*
 * Finds hidraw devices through sysfs and opens their nodes. devices() lists the class directory
 * and readDevice() fills one entry from two files there, the uevent text for the identifiers and
 * the binary report descriptor for the collections, without opening the node. openDevice() later
 * uses the node path stored in that entry and pairs the descriptor with an eventfd for
 * interruption. Both root folders come from the constructor, so the same code can run over any
 * directory tree.
 */
#include "platform/hid/HidrawService.h"

#include "platform/hid/HidReportDescriptor.h"
#include "platform/hid/HidrawDevice.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string_view>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace {

// The kernel's limit on a report descriptor (HID_MAX_DESCRIPTOR_SIZE).
constexpr std::size_t maxDescriptorSize = 4096;

std::string readFile(const std::filesystem::path& path, std::size_t limit)
{
    std::ifstream file(path, std::ios::binary);
    std::string contents;
    if (!file)
        return contents;
    // A sysfs file's stated size need not match its content, so this reads up to the limit and
    // then cuts to the bytes that arrived. A file that cannot be opened gives the same empty
    // string as an empty one.
    contents.resize(limit);
    file.read(contents.data(), static_cast<std::streamsize>(limit));
    contents.resize(static_cast<std::size_t>(file.gcount()));
    return contents;
}

bool parseHex(std::string_view text, std::uint32_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The whole text must be hexadecimal digits that fit 32 bits; an empty text or a "0x" prefix
    // fails.
    return error == std::errc() && end == text.data() + text.size();
}

// The result points into `uevent`, so it must not outlive that text.
std::optional<std::string_view> ueventValue(std::string_view uevent, std::string_view key)
{
    while (!uevent.empty()) {
        const std::size_t end = uevent.find('\n');
        const std::string_view line = uevent.substr(0, end);
        // Requiring "=" right after the key keeps a longer key with the same beginning from
        // matching.
        if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=')
            return line.substr(key.size() + 1);
        if (end == std::string_view::npos)
            break;
        uevent.remove_prefix(end + 1);
    }
    return std::nullopt;
}

// "HID_ID=0003:000005AC:00008104": bus, vendor and product in hexadecimal.
bool parseHidID(std::string_view uevent, HidDeviceInfo& info)
{
    const auto value = ueventValue(uevent, "HID_ID");
    if (!value)
        return false;
    const std::size_t first = value->find(':');
    // Without a first colon, first + 1 wraps to 0 and this search finds nothing either, so testing
    // `second` alone covers both.
    const std::size_t second = value->find(':', first + 1);
    std::uint32_t bus = 0;
    if (second == std::string_view::npos || !parseHex(value->substr(0, first), bus) || bus > 0xFFFF ||
        !parseHex(value->substr(first + 1, second - first - 1), info.vendorID) ||
        !parseHex(value->substr(second + 1), info.productID))
        return false;
    info.bus = static_cast<std::uint16_t>(bus);
    return true;
}

// hidraw2 before hidraw10.
bool byNodeNumber(const HidDeviceInfo& a, const HidDeviceInfo& b)
{
    // The names share a prefix, so a shorter one has fewer digits and a lower number; at equal
    // length, text order is number order.
    if (a.name.size() != b.name.size())
        return a.name.size() < b.name.size();
    return a.name < b.name;
}

} // namespace

HidrawService::HidrawService(std::filesystem::path sysfsRoot, std::filesystem::path devRoot)
    : m_sysfsRoot(std::move(sysfsRoot))
    , m_devRoot(std::move(devRoot))
{}

std::optional<std::vector<HidDeviceInfo>> HidrawService::devices() const
{
    std::error_code error;
    std::filesystem::directory_iterator entries(m_sysfsRoot / "class" / "hidraw", error);
    // A missing class directory gives nothing, while an existing but empty one gives an empty
    // list.
    if (error)
        return std::nullopt;
    std::vector<HidDeviceInfo> found;
    for (const auto& entry : entries) {
        if (auto info = readDevice(entry.path()))
            found.push_back(std::move(*info));
    }
    std::sort(found.begin(), found.end(), byNodeNumber);
    return found;
}

std::optional<HidDeviceInfo> HidrawService::readDevice(const std::filesystem::path& classEntry) const
{
    HidDeviceInfo info;
    info.name = classEntry.filename().string();
    // The text is a temporary that lives until this call returns, which is enough because only
    // numbers are kept from it.
    if (!parseHidID(readFile(classEntry / "device" / "uevent", 64 * 1024), info))
        return std::nullopt;
    const std::string descriptor = readFile(classEntry / "device" / "report_descriptor", maxDescriptorSize);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(descriptor.data());
    // A device with an unreadable or cut-off descriptor is still listed, but without collections,
    // so hasPrimaryUsage() is false for it.
    info.collections =
        HidReportDescriptor::topLevelCollections({bytes, descriptor.size()}).value_or(std::vector<HidUsage>{});
    info.nodePath = (m_devRoot / info.name).string();
    return info;
}

HidService::OpenResult HidrawService::openDevice(const HidDeviceInfo& device)
{
    // Non-blocking, so a stand-in node without a writer cannot hold up open(); poll() does the waiting.
    const int fd = ::open(device.nodePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // errno is copied at once, before another call can change it.
        const int error = errno;
        return {error == ENOENT ? OpenStatus::missingNode : OpenStatus::failed, error, nullptr};
    }
    const int interruptFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (interruptFd < 0) {
        // Here close() could overwrite errno, so the cause is saved first.
        const int error = errno;
        ::close(fd);
        return {OpenStatus::failed, error, nullptr};
    }
    // From here on the device object owns both descriptors and closes them.
    return {OpenStatus::opened, 0, std::make_unique<HidrawDevice>(fd, interruptFd)};
}

std::string HidrawService::udevRule(const HidDeviceInfo& device)
{
    char rule[96];
    // The kernel names a HID device bus:vendor:product.instance in uppercase hexadecimal, so the
    // pattern leaves bus and instance open. Vendor 0x05AC and product 0x8104 give "*:05AC:8104.*".
    // Even with eight digits for each number the rule is 69 characters long and fits the buffer.
    std::snprintf(rule,
                  sizeof rule,
                  "SUBSYSTEM==\"hidraw\", KERNELS==\"*:%04X:%04X.*\", TAG+=\"uaccess\"",
                  static_cast<unsigned>(device.vendorID),
                  static_cast<unsigned>(device.productID));
    return rule;
}

std::string HidrawService::accessHelp(const HidDeviceInfo& device) const
{
    // The text ends with the rule itself and no full stop, so the line can be copied as it stands.
    return std::string("To let the logged-in user read it, add this line to ") + udevRulesFile + ": " +
           udevRule(device);
}
