/*
 * Shares the desktop pointer with the tests and gives them a macro that skips when it is null or
 * its display name is empty. GTEST_SKIP returns from the enclosing function, so the macro belongs
 * directly in a test body or SetUp.
 */
#pragma once

#include "support/XvfbDesktop.h"

#include <gtest/gtest.h>

// The display the X11 test binary runs on, set by its main().
struct X11Display
{
    static inline XvfbDesktop* desktop = nullptr;
};

#define SKIP_WITHOUT_X11_DESKTOP()                                                                                     \
    do {                                                                                                               \
        if (!X11Display::desktop || X11Display::desktop->displayName().isEmpty())                                      \
            GTEST_SKIP() << "no X11 desktop"                                                                           \
                         << (X11Display::desktop ? ": " + X11Display::desktop->failure().toStdString() : "");          \
    } while (false)
