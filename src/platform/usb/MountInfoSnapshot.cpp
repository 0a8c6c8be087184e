/*
 * Turns mountinfo text into a set of mount IDs and compares two such sets by counting the IDs that
 * only one of them holds.
 */
#include "platform/usb/MountInfoSnapshot.h"

#include <algorithm>
#include <charconv>

MountInfoSnapshot MountInfoSnapshot::parse(std::string_view mountInfo)
{
    MountInfoSnapshot snapshot;
    while (!mountInfo.empty()) {
        // Without a final newline find returns npos, which min turns into the end of the text.
        const std::size_t end = std::min(mountInfo.find('\n'), mountInfo.size());
        const std::string_view line = mountInfo.substr(0, end);
        unsigned long mountID = 0;
        const auto [next, error] = std::from_chars(line.data(), line.data() + line.size(), mountID);
        // A space must follow the digits directly, so a line such as "36x" or a bare "36" is
        // ignored.
        if (error == std::errc() && next != line.data() + line.size() && *next == ' ')
            snapshot.m_mountIDs.insert(mountID);
        mountInfo.remove_prefix(std::min(end + 1, mountInfo.size()));
    }
    return snapshot;
}

std::size_t MountInfoSnapshot::changesSince(const MountInfoSnapshot& older) const
{
    const auto missingFrom = [](const std::set<unsigned long>& ids) {
        return [&ids](unsigned long id) { return !ids.contains(id); };
    };
    // From {21, 22, 23} to {22, 23, 30, 31}, two IDs were added and one removed, which gives 3.
    const auto added = std::count_if(m_mountIDs.begin(), m_mountIDs.end(), missingFrom(older.m_mountIDs));
    const auto removed = std::count_if(older.m_mountIDs.begin(), older.m_mountIDs.end(), missingFrom(m_mountIDs));
    return static_cast<std::size_t>(added + removed);
}
