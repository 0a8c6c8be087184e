/*
 * Writes a file through a temporary sibling that is renamed into place. open(), write() and
 * commit() must run in that order, and m_fd tracks the progress: it is -1 before open(), after a
 * failure and after commit(), and write() and commit() then return false. Failures in these steps
 * go through fail(), which cleans up by way of discard(). writeFile() and copyFile() run the whole
 * sequence on a local writer, whose destructor removes an uncommitted temporary.
 */
#include "common/AtomicFileWriter.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

std::string errorText(int error)
{
    return std::generic_category().message(error);
}

// "a/b" gives "a" and a bare name gives ".". "/name" is handled apart, as cutting at the slash
// would leave an empty string instead of "/".
std::string folderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A symbolic link is written through, as editors and the other tools a user links dotfiles with do.
std::string resolvedTarget(const std::string& path)
{
    struct stat link;
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// Hidden, and with an extension no reader of ours takes for one of its files.
std::string temporaryName(const std::string& path)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    // The array has 62 characters and a terminator, so sizeof is 63 and the last valid index is
    // 61.
    std::uniform_int_distribution<int> pick(0, sizeof letters - 2);
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name. "/etc/a.json" becomes
    // "/etc/.a.json.tmp" plus eight random characters.
    std::string name = folder + '.' + path.substr(slash + 1) + ".tmp";
    for (int i = 0; i < 8; ++i)
        name += letters[pick(random)];
    return name;
}

void closeQuietly(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

} // namespace

AtomicFileWriter::AtomicFileWriter(std::string path, std::optional<mode_t> mode, mode_t newFileMode)
    : m_path(resolvedTarget(path))
    , m_mode(mode)
    , m_newFileMode(newFileMode)
{}

AtomicFileWriter::~AtomicFileWriter()
{
    discard();
}

bool AtomicFileWriter::open()
{
    struct stat target;
    const bool exists = ::stat(m_path.c_str(), &target) == 0;
    // Checked first, so a long copy is not made only for the rename to refuse it.
    if (exists && S_ISDIR(target.st_mode))
        return fail(EISDIR);
    // O_EXCL refuses a name already in use; only that error leads to another name, for at most 101
    // attempts.
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_temporaryPath = temporaryName(m_path);
        m_fd = ::open(m_temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, m_newFileMode);
        if (m_fd < 0 && (errno != EEXIST || attempt == 100)) {
            // Nothing was created, so the name is forgotten before fail() could unlink a file that
            // belongs to someone else.
            m_temporaryPath.clear();
            return fail(errno);
        }
    }
    // An explicit mode wins, then the existing file's. With neither, the result of open() stands:
    // 0666 under a umask of 022 gives 0644. fchmod() is not subject to the umask.
    const std::optional<mode_t> mode = m_mode ? m_mode : exists ? std::optional(target.st_mode & 07777) : std::nullopt;
    if (mode && ::fchmod(m_fd, *mode) != 0)
        return fail(errno);
    return true;
}

bool AtomicFileWriter::write(std::string_view bytes)
{
    if (m_fd < 0)
        return false;
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return fail(errno);
        // A write may be partial: if 4 of 10 bytes were taken, the loop goes on with the other 6.
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool AtomicFileWriter::commit()
{
    if (m_fd < 0)
        return false;
    // Synced before the rename, or a crash could leave the new name pointing at incomplete data.
    if (::fsync(m_fd) != 0)
        return fail(errno);
    // Given up before closing, so that discard() does not close the same descriptor again if
    // close() reports an error.
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        return fail(errno);
    if (::rename(m_temporaryPath.c_str(), m_path.c_str()) != 0)
        return fail(errno);
    m_committed = true;
    // The new name is only durable once the folder is synced; the file is already in place, so a folder
    // that cannot be synced (some filesystems refuse) does not turn the write into a failure.
    const int folder = ::open(folderOf(m_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool AtomicFileWriter::fail(int error)
{
    // Only the first cause is kept.
    if (m_error.empty())
        m_error = errorText(error);
    discard();
    return false;
}

void AtomicFileWriter::discard()
{
    closeQuietly(std::exchange(m_fd, -1));
    if (!m_committed && !m_temporaryPath.empty())
        ::unlink(m_temporaryPath.c_str());
    m_temporaryPath.clear();
}

std::optional<std::string>
AtomicFileWriter::writeFile(const std::string& path, std::string_view bytes, std::optional<mode_t> mode)
{
    AtomicFileWriter writer(path, mode);
    if (writer.open() && writer.write(bytes) && writer.commit())
        return std::nullopt;
    return writer.error();
}

std::optional<std::string> AtomicFileWriter::copyFile(const std::string& source, const std::string& target)
{
    // Non-blocking, so a FIFO chosen as the source is refused instead of waited on.
    const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return errorText(errno);
    struct stat status;
    const int error = ::fstat(in, &status) != 0 ? errno : S_ISREG(status.st_mode) ? 0 : ENOTSUP;
    if (error != 0) {
        ::close(in);
        return errorText(error);
    }
    AtomicFileWriter writer(target, std::nullopt, status.st_mode & 0777);
    std::optional<std::string> failure;
    if (writer.open()) {
        static constexpr size_t chunk = 256 * 1024;
        const std::unique_ptr<char[]> buffer(new char[chunk]);
        for (;;) {
            const ssize_t count = ::read(in, buffer.get(), chunk);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                failure = errorText(errno);
                break;
            }
            // Both the end of the source and a failed write leave the loop here; the writer's
            // error() tells them apart below.
            if (count == 0 || !writer.write(std::string_view(buffer.get(), static_cast<size_t>(count))))
                break;
        }
    }
    ::close(in);
    // Returning without commit() lets the writer's destructor remove the partial copy.
    if (failure)
        return failure;
    if (writer.error().empty() && writer.commit())
        return std::nullopt;
    return writer.error();
}
