#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// Replaces a whole file so that a full disk, a crash or a reader at the same moment never sees it half
// written: the bytes go to a temporary file in the same folder, every write, the sync and the close are
// checked, and only then is the temporary renamed over the file and the folder synced. On any failure the
// temporary is removed, the old file stays as it was, and error() gives the cause in the system's words
// ("No space left on device"). A symbolic link at the path is followed, so the file it names is replaced.
// One object per file written; usable on any thread.
class AtomicFileWriter
{
public:
    // With `mode` the file gets exactly those permissions; without it an existing file keeps its own and a
    // new one gets `newFileMode` less the umask.
    explicit AtomicFileWriter(std::string path, std::optional<mode_t> mode = std::nullopt, mode_t newFileMode = 0666);
    // Removes the temporary file unless commit() succeeded.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file; false (and error()) when it cannot be made.
    bool open();
    // Appends to the temporary file; after a failure every later call fails with the first cause.
    bool write(std::string_view bytes);
    // Syncs and closes the temporary file and renames it over the target.
    bool commit();
    const std::string& error() const { return m_error; }

    // The whole file in one call: nothing on success, else the cause.
    static std::optional<std::string>
    writeFile(const std::string& path, std::string_view bytes, std::optional<mode_t> mode = std::nullopt);
    // Streams a regular file into a new file at `target`, which appears only once the copy is complete;
    // it gets the source's permissions less the umask. Nothing on success, else the cause.
    static std::optional<std::string> copyFile(const std::string& source, const std::string& target);

private:
    bool fail(int error);
    void discard();

    std::string m_path;
    std::optional<mode_t> m_mode;
    mode_t m_newFileMode;
    std::string m_temporaryPath;
    int m_fd = -1;
    bool m_committed = false;
    std::string m_error;
};
