#include "support/TestSession.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// main() with a QApplication on Qt's offscreen platform that stays up while no window is open.
int main(int argc, char** argv)
{
    const TestSession session;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
