/*
 * Checks which of two key files supplies the key, and that surrounding whitespace is cut off.
 */
#include "analytics/AnalyticsKeyFile.h"

#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

TEST(AnalyticsKeyFile, ReadsTheUserFileElseTheInstalledOneTrimmed)
{
    struct Case
    {
        const char* name;
        std::optional<QByteArray> user;
        std::optional<QByteArray> installed;
        QString key;
    };
    const Case cases[] = {
        {"user file", " user-key\r\n", "installed-key", "user-key"},
        {"installed file", std::nullopt, "\tinstalled-key\n", "installed-key"},
        {"blank user file wins", "\n", "installed-key", ""},
        {"neither", std::nullopt, std::nullopt, ""},
    };
    // An absent optional leaves the file unwritten. That differs from a user file holding just a
    // newline, which still hides the installed key and gives an empty one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each case keeps files from the previous case out.
        const TempHome home;
        if (c.user)
            home.writeFile(".config/Bonkly/analytics.conf", *c.user);
        if (c.installed)
            home.writeFile("prefix/share/bonkly/analytics.conf", *c.installed);
        const AnalyticsKeyFile file(home.configHome(), home.filePath("prefix"));
        EXPECT_EQ(file.apiKey(), c.key);
    }
}
