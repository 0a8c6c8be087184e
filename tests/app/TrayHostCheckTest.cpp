#include "app/TrayHostCheck.h"

#include "support/DiagnosticsCapture.h"

#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

// The offscreen platform of the tests has no system tray, as a desktop without a tray host.
TEST(TrayHostCheck, SaysOnceAfterTheDelayThatThereIsNoTrayAndHowToGetOne)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    DiagnosticsCapture capture;
    TrayHostCheck check(200);
    check.start();
    QCoreApplication::processEvents();
    EXPECT_TRUE(capture.lines().empty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !capture.lines().empty(); }, 30000));
    QTest::qWait(400);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{TrayHostCheck::noTrayLine});
    EXPECT_NE(std::string(TrayHostCheck::noTrayLine).find("GNOME"), std::string::npos);
    EXPECT_NE(std::string(TrayHostCheck::noTrayLine).find("AppIndicator"), std::string::npos);
}
