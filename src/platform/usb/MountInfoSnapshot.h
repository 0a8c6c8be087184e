#pragma once

#include <cstddef>
#include <set>
#include <string_view>

// The mounts listed by a mountinfo file, by mount ID, so two readings tell which mounts came and went.
class MountInfoSnapshot
{
public:
    MountInfoSnapshot() = default;
    // One mount per line, its ID first; lines that do not start with an ID are ignored.
    static MountInfoSnapshot parse(std::string_view mountInfo);

    // Mounts added plus mounts removed since `older`. A remount keeps its ID and is no change.
    std::size_t changesSince(const MountInfoSnapshot& older) const;

private:
    std::set<unsigned long> m_mountIDs;
};
