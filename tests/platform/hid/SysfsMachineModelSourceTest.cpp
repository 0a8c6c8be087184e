/*
 * Checks how SysfsMachineModelSource finds and tidies the machine's model name. Each case writes
 * up to two files under a temporary sysfs root and compares the result: the DMI product name wins,
 * the device tree model steps in when that is absent or blank, and with neither the name is empty.
 */
#include "platform/hid/SysfsMachineModelSource.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

TEST(SysfsMachineModelSource, ReadsDmiThenDeviceTree)
{
    struct Case
    {
        const char* name;
        // Without a value the file is not created at all, unlike a blank file.
        std::optional<std::string> productName;
        std::optional<std::string> deviceTreeModel;
        std::string expected;
    };
    using namespace std::string_literals;
    // The s suffix keeps the \0 inside the string, where a plain literal would end. The model
    // stops at that byte, so "Mac14,2\0junk" gives "Mac14,2". Removing the escape character leaves
    // its printable rest, "[31m".
    const std::vector<Case> cases = {
        {"DMI product name", "MacBookPro16,1\n", "ignored", "MacBookPro16,1"},
        {"device tree when DMI is absent",
         std::nullopt,
         "Apple MacBook Air (M2, 2022)\0"s,
         "Apple MacBook Air (M2, 2022)"},
        {"device tree when DMI is blank", "  \n", "Mac14,2\0junk"s, "Mac14,2"},
        {"control characters removed", "Mac\x1b[31m14,2\t\n", std::nullopt, "Mac[31m14,2"},
        {"invalid UTF-8 replaced", "Mac\xff", std::nullopt, "Mac\xef\xbf\xbd"},
        {"nothing at all", std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::filesystem::path root = dir.path().toStdString();
        if (c.productName) {
            std::filesystem::create_directories(root / "class" / "dmi" / "id");
            // The temporary stream closes at the end of the statement, so the contents are in
            // place before the model is read.
            std::ofstream(root / "class" / "dmi" / "id" / "product_name", std::ios::binary) << *c.productName;
        }
        if (c.deviceTreeModel) {
            std::filesystem::create_directories(root / "firmware" / "devicetree" / "base");
            std::ofstream(root / "firmware" / "devicetree" / "base" / "model", std::ios::binary) << *c.deviceTreeModel;
        }
        EXPECT_EQ(SysfsMachineModelSource(root).modelIdentifier(), c.expected);
    }
}
