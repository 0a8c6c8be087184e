#pragma once

#include <QString>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

class QSettings;

// Writes values into INI files on a thread of its own, so that the main thread never waits for the disk
// (each save ends in an fdatasync, which takes from a few to hundreds of milliseconds on a busy disk).
// Writes to one file reach it in the order made; several made while the thread is busy go in one save.
// One writer serves the whole process, so whoever waits with flush() sees every write made before it in
// the file, whichever object made it. Thread-safe.
class IniFileWriter
{
public:
    static IniFileWriter& shared();

    IniFileWriter();
    ~IniFileWriter();
    IniFileWriter(const IniFileWriter&) = delete;
    IniFileWriter& operator=(const IniFileWriter&) = delete;

    // Queues the text under the key of the INI file at `path`; returns at once.
    void write(const QString& path, const QString& key, const QString& text);
    // Returns once every write queued so far has been saved (or its save has failed).
    void flush();

private:
    void run();
    void save(const QString& path, const std::map<QString, QString>& values);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::map<QString, std::map<QString, QString>> m_pending; // path → key → text
    bool m_isSaving = false;
    bool m_isStopping = false;
    // Used on the writer's thread only: one settings object per file keeps a value whose save failed, so
    // the next save that succeeds writes it too.
    std::map<QString, std::unique_ptr<QSettings>> m_files;
    std::set<QString> m_failureLogged;
    std::thread m_thread;
};
