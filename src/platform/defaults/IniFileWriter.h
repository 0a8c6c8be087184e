#pragma once

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

// Writes values into INI files on a thread of its own, so that the main thread never waits for the disk
// (each save ends in an fsync, which takes from a few to hundreds of milliseconds on a busy disk).
// Each save writes the whole file through a checked temporary file that then replaces it, so a full disk
// or a crash leaves the previous file as it was; a file whose save failed keeps its values here and is
// tried again with the next write to it and at every flush(). Writes to one file reach it in the order
// made; several made while the thread is busy go in one save. One writer serves the whole process, so
// whoever waits with flush() sees every write made before it in the file, whichever object made it.
// Thread-safe.
class IniFileWriter
{
public:
    static IniFileWriter& shared();

    IniFileWriter();
    ~IniFileWriter();
    IniFileWriter(const IniFileWriter&) = delete;
    IniFileWriter& operator=(const IniFileWriter&) = delete;

    // The file's values as just read from it, the base that later writes to it are saved over. Values of
    // a failed save that is still to be retried stay as they are.
    void adopt(const QString& path, std::map<QString, QString> texts);
    // Queues the text under the key of the INI file at `path`; returns at once.
    void write(const QString& path, const QString& key, const QString& text);
    // Retries the files whose last save failed, then returns once every write queued so far has been
    // saved (or its save has failed).
    void flush();

    // The INI text for the values, in the syntax that QSettings reads back as exactly these texts.
    static QByteArray iniText(const std::map<QString, QString>& texts);

private:
    struct File
    {
        std::map<QString, QString> texts; // key → text: everything the file should hold
        std::uint64_t version = 0;        // counts the writes, so a save knows whether it saved the last
        bool isDirty = false;
        bool lastSaveFailed = false;
        bool failureLogged = false;
    };

    void run();
    bool hasWork() const;
    void save(const QString& path, File& file, std::unique_lock<std::mutex>& lock);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::map<QString, File> m_files; // by path
    bool m_isSaving = false;
    bool m_isStopping = false;
    std::thread m_thread;
};
