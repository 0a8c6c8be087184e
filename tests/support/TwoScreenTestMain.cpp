#include "support/TestSession.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

// main() with a QApplication on Qt's offscreen platform with two screens side by side: "left" at (0, 0),
// 1280 × 800, and "right" at (1280, 0), 1920 × 1080.
int main(int argc, char** argv)
{
    const TestSession session;
    const std::string platform =
        std::string("offscreen:configfile=") + BONKLY_TEST_FIXTURES + "/offscreen-two-screens.json";
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
