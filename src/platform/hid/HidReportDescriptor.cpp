/*
 * Walks a report descriptor item by item and collects the usage of each outermost application
 * collection. topLevelCollections() splits the bytes into items and hands each short one to the
 * ParserState handler for its type: global items set the page, local items leave a usage pending,
 * and main items use the page and clear the usage. For example, 05 01 09 06 A1 01 C0 sets page 1
 * and usage 6, opens an application collection and closes it, which gives {1, 6}.
 */
#include "platform/hid/HidReportDescriptor.h"

namespace {

enum ItemType : std::uint8_t
{
    mainItem = 0,
    globalItem = 1,
    localItem = 2
};

constexpr std::uint8_t longItemPrefix = 0xFE;
// Tags are unique only within one item type: 0xA opens a collection as a main item but pushes as a
// global one.
constexpr std::uint8_t collectionTag = 0xA;
constexpr std::uint8_t endCollectionTag = 0xC;
constexpr std::uint8_t usagePageTag = 0x0;
constexpr std::uint8_t pushTag = 0xA;
constexpr std::uint8_t popTag = 0xB;
constexpr std::uint8_t usageTag = 0x0;
constexpr std::uint32_t applicationCollection = 0x01;

struct PendingUsage
{
    std::uint32_t value = 0;
    bool hasPage = false; // a 4-byte usage carries its own page in the high half
};

struct ParserState
{
    std::uint32_t usagePage = 0;
    std::vector<std::uint32_t> pushedPages;
    std::optional<PendingUsage> firstUsage;
    int depth = 0;
    std::vector<HidUsage> collections;

    // The usage page applies when the main item is reached, so a page given after the usage still counts.
    HidUsage resolvedFirstUsage() const
    {
        if (!firstUsage)
            return {usagePage, 0};
        // 0xFF000003 splits into page 0xFF00 and usage 3, whatever the current page is.
        if (firstUsage->hasPage)
            return {firstUsage->value >> 16, firstUsage->value & 0xFFFF};
        return {usagePage, firstUsage->value};
    }

    void handleMain(std::uint8_t tag, std::uint32_t data)
    {
        if (tag == collectionTag) {
            // Depth counts collections of every kind, so an application collection nested in any
            // other is left out.
            if (depth == 0 && (data & 0xFF) == applicationCollection)
                collections.push_back(resolvedFirstUsage());
            ++depth;
        } else if (tag == endCollectionTag && depth > 0) {
            --depth;
        }
        // A usage belongs to the next main item only; without this, one meant for an input item
        // would name a later collection.
        firstUsage.reset();
    }

    void handleGlobal(std::uint8_t tag, std::uint32_t data)
    {
        if (tag == usagePageTag) {
            usagePage = data;
        } else if (tag == pushTag) {
            pushedPages.push_back(usagePage);
        } else if (tag == popTag && !pushedPages.empty()) {
            usagePage = pushedPages.back();
            pushedPages.pop_back();
        }
    }

    void handleLocal(std::uint8_t tag, std::uint32_t data, std::size_t size)
    {
        if (tag == usageTag && !firstUsage)
            firstUsage = PendingUsage{data, size == 4};
    }
};

std::uint32_t littleEndian(std::span<const std::uint8_t> bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return value;
}

} // namespace

std::optional<std::vector<HidUsage>> HidReportDescriptor::topLevelCollections(std::span<const std::uint8_t> bytes)
{
    ParserState state;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::uint8_t prefix = bytes[pos++];
        if (prefix == longItemPrefix) {
            // A data length and a tag byte follow the prefix. Checking for these two first keeps
            // the second subtraction from wrapping below zero.
            if (bytes.size() - pos < 2 || bytes.size() - pos - 2 < bytes[pos])
                return std::nullopt;
            pos += 2 + bytes[pos];
            continue;
        }
        // Size code 3 stands for four bytes; code 0 means no data, which then reads as 0.
        const std::size_t size = (prefix & 0x3) == 3 ? 4 : (prefix & 0x3);
        if (bytes.size() - pos < size)
            return std::nullopt;
        const std::uint32_t data = littleEndian(bytes.subspan(pos, size));
        pos += size;
        const auto type = static_cast<std::uint8_t>((prefix >> 2) & 0x3);
        const auto tag = static_cast<std::uint8_t>(prefix >> 4);
        if (type == mainItem)
            state.handleMain(tag, data);
        else if (type == globalItem)
            state.handleGlobal(tag, data);
        else if (type == localItem)
            state.handleLocal(tag, data, size);
    }
    return state.collections;
}
