/*
 * Runs a GoogleTest binary without a Qt application object, within a TestSession.
 */
#include "support/TestSession.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const TestSession session;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
