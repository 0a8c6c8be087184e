/*
 * Runs an update check against several release page addresses and records what reaches the user.
 * Two callbacks stand in for the browser and the message box, so nothing is really opened or
 * shown. Each row then states which address must have been opened and which text must have
 * appeared.
 */
#include "platform/updater/ReleasePageUpdater.h"

#include <gtest/gtest.h>
#include <vector>

TEST(ReleasePageUpdater, OpensOnlyAWebPageAndOtherwiseTellsWhereUpdatesComeFrom)
{
    struct Case
    {
        const char* name;
        QString releasePage;
        // What the browser callback reports back; it matters only in rows where an address is
        // opened.
        bool browserOpens;
        QString openedURL;   // empty: nothing opened
        QString messagePart; // empty: no message
    };
    // Only http and https addresses reach the browser; the file and javascript rows must end like
    // the row without a page. In the last row the browser is tried and reports failure, so the
    // message has to contain the address itself for the user to copy.
    const Case cases[] = {
        {"https page",
         QStringLiteral("https://example.org/bonkly/releases"),
         true,
         QStringLiteral("https://example.org/bonkly/releases"),
         QString()},
        {"http page", QStringLiteral("http://example.org/r"), true, QStringLiteral("http://example.org/r"), QString()},
        {"no page", QString(), true, QString(), QStringLiteral("package manager")},
        {"local file", QStringLiteral("file:///usr/bin/xterm"), true, QString(), QStringLiteral("package manager")},
        {"other scheme", QStringLiteral("javascript:alert(1)"), true, QString(), QStringLiteral("package manager")},
        {"browser fails",
         QStringLiteral("https://example.org/r"),
         false,
         QStringLiteral("https://example.org/r"),
         QStringLiteral("https://example.org/r")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are declared before the updater, whose callbacks refer to them, and start
        // empty for each row, so a size of one means exactly one call.
        std::vector<QUrl> opened;
        std::vector<std::pair<QString, QString>> messages;
        ReleasePageUpdater updater(
            QUrl(c.releasePage),
            [&](const QUrl& url) {
                opened.push_back(url);
                return c.browserOpens;
            },
            [&](const QString& title, const QString& message) { messages.emplace_back(title, message); });

        updater.checkForUpdates();

        if (c.openedURL.isEmpty()) {
            EXPECT_TRUE(opened.empty());
        } else {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].toString(), c.openedURL);
        }
        if (c.messagePart.isEmpty()) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].first, QStringLiteral("Check for Updates"));
            EXPECT_TRUE(messages[0].second.contains(c.messagePart)) << messages[0].second.toStdString();
        }
    }
}
