/*
 * Compares mount table texts, given as strings, by the number of mounts that differ. One snapshot
 * of the base table serves as the earlier state for all rows.
 */
#include "platform/usb/MountInfoSnapshot.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(MountInfoSnapshot, CountsMountsThatCameAndWent)
{
    const std::string base = "22 27 0:21 / /sys rw,relatime - sysfs sysfs rw\n"
                             "23 27 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw,mode=755\n";
    const std::string stick = "91 27 8:17 / /media/user/STICK rw,nosuid - vfat /dev/sdb1 rw\n";
    const std::string share = "92 27 0:55 / /mnt/share rw - cifs //nas/share rw\n";
    struct Case
    {
        const char* name;
        std::string after;
        std::size_t changes;
    };
    // Mounts are told apart by the ID that starts the line. In "one went, another came", 23 is
    // missing and 91 is new, which makes 2, while the changed options of 22 add nothing. In the
    // last row " 93" starts with a space and "94" has nothing after it, so neither counts as a
    // mount.
    const std::vector<Case> cases = {
        {"nothing changed", base, 0},
        {"a stick mounted", base + stick, 1},
        {"a stick and a network share mounted", base + stick + share, 2},
        {"a mount went away", "22 27 0:21 / /sys rw,relatime - sysfs sysfs rw\n", 1},
        {"one went, another came", "22 27 0:21 / /sys rw - sysfs sysfs rw\n" + stick, 2},
        {"a remount keeps its ID",
         "22 27 0:21 / /sys ro,relatime - sysfs sysfs ro\n" + base.substr(base.find('\n') + 1),
         0},
        {"no trailing newline", base + stick.substr(0, stick.size() - 1), 1},
        {"lines without an ID are ignored", base + "garbage\n\n 93 leading space\n94\n", 0},
    };
    const auto before = MountInfoSnapshot::parse(base);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MountInfoSnapshot::parse(c.after).changesSince(before), c.changes);
    }
}
