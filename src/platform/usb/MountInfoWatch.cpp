/*
 * Holds the mountinfo file open together with its last parsed snapshot; when the notifier fires,
 * the file is read again and the callback runs once for each difference.
 */
#include "platform/usb/MountInfoWatch.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

MountInfoWatch::MountInfoWatch(const std::filesystem::path& mountInfoPath, std::function<void()> onVolumeEvent)
    : m_fd(::open(mountInfoPath.c_str(), O_RDONLY | O_CLOEXEC))
    , m_onVolumeEvent(std::move(onVolumeEvent))
{
    if (m_fd < 0)
        return;
    // The baseline is read before the notifier exists, so mounts already present raise no events.
    m_snapshot = read();
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Exception);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { refresh(); });
}

MountInfoWatch::~MountInfoWatch()
{
    // The notifier must go before its descriptor is closed, or it would be left watching a closed
    // or reused number.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

MountInfoSnapshot MountInfoWatch::read() const
{
    std::string text;
    char chunk[16384];
    off_t offset = 0;
    for (;;) {
        // An explicit offset starts every reading at the beginning of the file, so one descriptor
        // serves them all without seeking.
        const ssize_t length = ::pread(m_fd, chunk, sizeof chunk, offset);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        text.append(chunk, static_cast<std::size_t>(length));
        offset += length;
    }
    return MountInfoSnapshot::parse(text);
}

void MountInfoWatch::refresh()
{
    MountInfoSnapshot current = read();
    const std::size_t changes = current.changesSince(m_snapshot);
    // Stored before the callbacks run, so a refresh nested inside one does not report the same
    // changes again.
    m_snapshot = std::move(current);
    for (std::size_t i = 0; i < changes; ++i)
        m_onVolumeEvent();
}
