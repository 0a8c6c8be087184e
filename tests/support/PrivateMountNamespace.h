#pragma once

#include <QString>
#include <optional>
#include <string>

// Runs the current test once more in a user and mount namespace of its own, where it may mount small
// filesystems (a nearly full disk, a read-only folder) that nobody else sees and that go with it.
class PrivateMountNamespace
{
public:
    struct Outcome
    {
        std::optional<std::string> skipReason; // namespaces are not available on this machine
        int exitCode = -1;
        std::string output;
    };

    // True in the copy of the test that runs inside the namespace.
    static bool isInside();
    // Starts the copy and waits for it.
    static Outcome rerunCurrentTest();

    // Mounts an empty tmpfs of `bytes` over `folder`, creating the folder; nothing on success, else why.
    static std::optional<std::string> mountTmpfs(const QString& folder, long bytes, bool readOnly = false);
    // Takes all free space of the filesystem at `folder` but `freeBytes` with one file, "<folder>/filler".
    static std::optional<std::string> fill(const QString& folder, long freeBytes);
};

// Outside the namespace: runs this test again inside and reports its result; inside: goes on.
#define RERUN_IN_PRIVATE_MOUNT_NAMESPACE()                                                                             \
    if (!PrivateMountNamespace::isInside()) {                                                                          \
        const PrivateMountNamespace::Outcome outcome = PrivateMountNamespace::rerunCurrentTest();                      \
        if (outcome.skipReason)                                                                                        \
            GTEST_SKIP() << *outcome.skipReason;                                                                       \
        EXPECT_EQ(outcome.exitCode, 0) << outcome.output;                                                              \
        return;                                                                                                        \
    }
