#pragma once

#include "platform/usb/MountInfoSnapshot.h"

#include <filesystem>
#include <functional>
#include <memory>

class QSocketNotifier;

// Watches a mountinfo file: the kernel flags it for poll() (POLLPRI) on every mount table change, and the
// new reading is compared with the last one. Threads: main thread.
class MountInfoWatch
{
public:
    // Calls onVolumeEvent once per mount that appears or disappears after construction.
    // A file that cannot be opened is watched no further, quietly.
    MountInfoWatch(const std::filesystem::path& mountInfoPath, std::function<void()> onVolumeEvent);
    ~MountInfoWatch();
    MountInfoWatch(const MountInfoWatch&) = delete;
    MountInfoWatch& operator=(const MountInfoWatch&) = delete;

private:
    MountInfoSnapshot read() const;
    void refresh();

    int m_fd = -1;
    MountInfoSnapshot m_snapshot;
    std::function<void()> m_onVolumeEvent;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
