/*
 * Drives setLaunchAtLogin through a real XdgAutostartLoginItem in a temporary home and judges it
 * by what it leaves behind: the autostart entry on disk and the diagnostics lines. A table crosses
 * entry present or absent with switch on or off, and a second test makes the registration fail.
 * The diagnostics capture is created just before the call, after the home and the item are set up.
 */
#include "app/LaunchAtLogin.h"

#include "platform/autostart/XdgAutostartLoginItem.h"
#include "support/DiagnosticsCapture.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(LaunchAtLogin, CallsTheServiceOnlyWhenItsStatusDiffersAndOnlyLogsAFailure)
{
    struct Case
    {
        const char* name;
        const char* existing; // the autostart entry before, nullptr: none
        bool enable;
        const char* after; // the entry after, nullptr: none
        // Compared exactly, so an empty list means that the call must log nothing.
        std::vector<std::string> lines;
    };
    // The stored entry says Exec=mine, not the program path given to the item, so a needless
    // rewrite would show.
    const Case cases[] = {
        {"turning on writes the entry", nullptr, true, "Exec=/opt/bonkly/bin/bonkly\n", {}},
        {"already on leaves someone else's entry alone", "[Desktop Entry]\nExec=mine\n", true, "Exec=mine\n", {}},
        {"turning off removes the entry", "[Desktop Entry]\nExec=mine\n", false, nullptr, {}},
        {"already off does nothing", nullptr, false, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        if (c.existing)
            home.writeFile(QStringLiteral(".config/autostart/bonkly.desktop"), c.existing);
        XdgAutostartLoginItem item(home.configHome(), QStringLiteral("/opt/bonkly/bin/bonkly"));
        DiagnosticsCapture diagnostics;

        setLaunchAtLogin(item, c.enable);

        QFile entry(item.entryPath());
        EXPECT_EQ(entry.exists(), c.after != nullptr);
        if (c.after && entry.open(QIODevice::ReadOnly)) {
            EXPECT_TRUE(entry.readAll().contains(c.after));
        }
        EXPECT_EQ(diagnostics.lines(), c.lines);
    }
}

TEST(LaunchAtLogin, AFailedRegistrationIsLoggedWithItsReason)
{
    TempHome home;
    // A plain file takes the folder's name, so creating the folder fails whatever the user's
    // permissions.
    home.writeFile(QStringLiteral(".config/autostart"), "a file where the folder should be");
    XdgAutostartLoginItem item(home.configHome(), QStringLiteral("/opt/bonkly/bin/bonkly"));
    DiagnosticsCapture diagnostics;

    setLaunchAtLogin(item, true);

    const std::string expected = "Launch at login update failed: could not create the folder " +
                                 (home.configHome() + "/autostart").toStdString();
    EXPECT_EQ(diagnostics.lines(), std::vector<std::string>{expected});
    EXPECT_FALSE(item.isEnabled());
}
