/*
 * Makes a private folder for the process and turns the environment towards it: the desktop's
 * variables are unset, then HOME, the XDG folders and TMPDIR point at new subfolders. Destruction
 * removes the folder tree but does not put the variables back.
 */
#include "support/TestSession.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

// What a desktop session exports to reach its bus, sound server and display or to style its applications;
// a test that needs a bus, a sound server or a display starts its own.
constexpr const char* sessionVariables[] = {
    "DBUS_SESSION_BUS_ADDRESS",
    "PULSE_SERVER",
    "PULSE_RUNTIME_PATH",
    "PULSE_COOKIE",
    "DISPLAY",
    "WAYLAND_DISPLAY",
    "XAUTHORITY",
    "XDG_SESSION_ID",
    "XDG_SESSION_TYPE",
    "XDG_CURRENT_DESKTOP",
    "XDG_CONFIG_DIRS",
    "XDG_DATA_DIRS",
    "QT_QPA_PLATFORMTHEME",
    "QT_STYLE_OVERRIDE",
    "QT_IM_MODULE",
    "QT_SCALE_FACTOR",
};

std::string makePrivateFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp() replaces the six X's in place, so
    // pattern then holds the real path.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bonkly-test.XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("bonkly tests: cannot create a private session folder");
        // Going on without the folder would let the tests loose on the user's own session.
        std::abort();
    }
    return pattern;
}

std::string makeFolder(const std::string& path)
{
    // Missing parents are created too, but only the last folder is narrowed to its owner, as
    // XDG_RUNTIME_DIR has to be.
    std::filesystem::create_directories(path);
    ::chmod(path.c_str(), 0700);
    return path;
}

} // namespace

TestSession::TestSession()
    : m_root(makePrivateFolder())
{
    for (const char* name : sessionVariables)
        ::unsetenv(name);
    const std::string home = makeFolder(m_root + "/home");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", makeFolder(home + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", makeFolder(home + "/.local/share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", makeFolder(home + "/.cache").c_str(), 1);
    ::setenv("XDG_STATE_HOME", makeFolder(home + "/.local/state").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", makeFolder(m_root + "/runtime").c_str(), 1);
    ::setenv("TMPDIR", makeFolder(m_root + "/tmp").c_str(), 1);
}

TestSession::~TestSession()
{
    // With an error_code a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}
