#pragma once

#include <string>

// The session of one test process, set up by every test main before anything reads the environment: its own
// HOME with XDG folders, runtime folder and TMPDIR below one private folder, and no session bus, sound
// server or display of the user's. ctest runs each test case as its own process, so no two tests share a
// path, and a desktop session around the suite does not leak in. The folder is removed at exit.
class TestSession
{
public:
    TestSession();
    ~TestSession();
    TestSession(const TestSession&) = delete;
    TestSession& operator=(const TestSession&) = delete;

    const std::string& root() const { return m_root; }

private:
    std::string m_root;
};
