#include "platform/defaults/IniFileWriter.h"

#include "common/Diagnostics.h"

#include <QCoreApplication>
#include <QSettings>

IniFileWriter& IniFileWriter::shared()
{
    static IniFileWriter writer;
    return writer;
}

IniFileWriter::IniFileWriter()
    : m_thread([this] { run(); })
{}

IniFileWriter::~IniFileWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_isStopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void IniFileWriter::write(const QString& path, const QString& key, const QString& text)
{
    {
        const std::lock_guard lock(m_mutex);
        m_pending[path][key] = text;
    }
    m_wake.notify_all();
}

void IniFileWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_pending.empty() && !m_isSaving; });
}

void IniFileWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_isStopping || !m_pending.empty(); });
        if (m_pending.empty())
            break;
        const auto batch = std::exchange(m_pending, {});
        m_isSaving = true;
        lock.unlock();
        for (const auto& [path, values] : batch)
            save(path, values);
        lock.lock();
        m_isSaving = false;
        m_idle.notify_all();
    }
    // The settings objects belong to this thread: they go with it.
    m_files.clear();
}

void IniFileWriter::save(const QString& path, const std::map<QString, QString>& values)
{
    std::unique_ptr<QSettings>& file = m_files[path];
    if (!file)
        file = std::make_unique<QSettings>(path, QSettings::IniFormat);
    for (const auto& [key, text] : values)
        file->setValue(key, text);
    file->sync();
    // This thread runs no event loop: drop the save request each change posts, which sync() made moot.
    QCoreApplication::removePostedEvents(file.get());
    if (file->status() == QSettings::NoError || !m_failureLogged.insert(path).second)
        return;
    Diagnostics::log("Could not save settings to " + path.toStdString());
}
