/*
 * Checks the form of the log's output: the prefix, the escaping of control characters, and lines
 * that stay whole when several threads write. DiagnosticsCapture collects the output; raw()
 * returns it with the prefix, lines() without.
 */
#include "common/Diagnostics.h"

#include "support/DiagnosticsCapture.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(Diagnostics, WritesPrefixMessageAndNewline)
{
    DiagnosticsCapture capture;
    Diagnostics::log("Accelerometer streaming OK");
    EXPECT_EQ(capture.raw(), "[Bonkly] Accelerometer streaming OK\n");
}

TEST(Diagnostics, EscapesControlCharacters)
{
    struct Case
    {
        const char* name;
        std::string input;
        std::string expected;
    };
    // The nul case gives its length, 7, because a string built from the bare literal would stop at
    // the nul and lose the "z". Bytes above 0x7F pass unchanged, which keeps UTF-8 text readable.
    const std::vector<Case> cases = {
        {"plain", "event Stop", "event Stop"},
        {"newline", "a\nb", "a\\nb"},
        {"carriage return and tab", "a\r\tb", "a\\r\\tb"},
        {"escape and nul", std::string("a\x1b[2J\0z", 7), "a\\x1B[2J\\x00z"},
        {"delete", "a\x7f", "a\\x7F"},
        {"utf-8 kept", "caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Diagnostics::escapeControlCharacters(c.input), c.expected);
    }

    DiagnosticsCapture capture;
    // An unescaped newline would let a message pass part of itself off as a separate log line.
    Diagnostics::log("forged\n[Bonkly] line");
    EXPECT_EQ(capture.raw(), "[Bonkly] forged\\n[Bonkly] line\n");
}

TEST(Diagnostics, LinesFromManyThreadsStayWhole)
{
    DiagnosticsCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                Diagnostics::log("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Read only after every thread is joined, so all 4 × 200 lines are in. Merged or split lines
    // would change the count or the start of a line.
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 800u);
    for (const auto& line : lines)
        EXPECT_TRUE(line.starts_with("thread ")) << line;
}
