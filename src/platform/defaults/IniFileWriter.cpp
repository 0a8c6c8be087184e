#include "platform/defaults/IniFileWriter.h"

#include "common/AtomicFileWriter.h"
#include "common/Diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

bool isPlainKeyCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' ||
           c == u'.';
}

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Keys and section names: "/" separates groups inside a section, anything but letters, digits and _-.
// is percent-escaped.
QByteArray escapedKey(QStringView key)
{
    QByteArray escaped;
    for (const QChar c : key) {
        if (c == u'/')
            escaped += '\\';
        else if (isPlainKeyCharacter(c.unicode()))
            escaped += char(c.unicode());
        else if (c.unicode() <= 0xff)
            escaped += '%' + QByteArray::number(c.unicode(), 16).rightJustified(2, '0').toUpper();
        else
            escaped += "%U" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    }
    return escaped;
}

// A value is written bare only when nothing in it can mean INI syntax (lists, comments, quotes, escapes,
// the "@" of stored types); anything else goes in double quotes.
QByteArray escapedValue(const QString& text)
{
    const bool isPlain = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return isPlainKeyCharacter(c.unicode()) || c == u':' || c == u'/' || c == u'+';
    });
    if (isPlain)
        return text.toUtf8();
    // Qt reads a text that starts with "@" as a stored type unless the "@" is doubled.
    const QString value = text.startsWith(u'@') ? u'@' + text : text;
    QByteArray escaped = "\"";
    bool escapeNextHexDigit = false;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (escapeNextHexDigit && isHexDigit(u)) {
            escaped += "\\x" + QByteArray::number(u, 16);
            continue;
        }
        escapeNextHexDigit = false;
        if (u == u'\\' || u == u'"') {
            escaped += '\\';
            escaped += char(u);
        } else if (u == u'\n') {
            escaped += "\\n";
        } else if (u == u'\r') {
            escaped += "\\r";
        } else if (u == u'\t') {
            escaped += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            // A \x escape runs on over every hex digit after it, so such a digit is escaped too.
            escaped += "\\x" + QByteArray::number(u, 16);
            escapeNextHexDigit = true;
        } else {
            escaped += QString(c).toUtf8();
        }
    }
    return escaped + '"';
}

void appendSection(QByteArray& ini, const QString& group, const std::map<QString, QString>& texts)
{
    if (!ini.isEmpty())
        ini += '\n';
    // A group that is really called "General" must not be read as the keys outside any group.
    ini += '[' +
           (group.isEmpty()       ? QByteArray("General")
            : group == u"General" ? "%General"
                                  : escapedKey(group)) +
           "]\n";
    for (const auto& [key, text] : texts)
        ini += escapedKey(key) + '=' + escapedValue(text) + '\n';
}

} // namespace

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

void IniFileWriter::adopt(const QString& path, std::map<QString, QString> texts)
{
    const std::lock_guard lock(m_mutex);
    File& file = m_files[path];
    if (!file.isDirty)
        file.texts = std::move(texts);
}

void IniFileWriter::write(const QString& path, const QString& key, const QString& text)
{
    {
        const std::lock_guard lock(m_mutex);
        File& file = m_files[path];
        file.texts[key] = text;
        ++file.version;
        file.isDirty = true;
        file.lastSaveFailed = false;
    }
    m_wake.notify_all();
}

void IniFileWriter::flush()
{
    std::unique_lock lock(m_mutex);
    for (auto& [path, file] : m_files)
        file.lastSaveFailed = false;
    m_wake.notify_all();
    m_idle.wait(lock, [this] { return !hasWork() && !m_isSaving; });
}

QByteArray IniFileWriter::iniText(const std::map<QString, QString>& texts)
{
    std::map<QString, std::map<QString, QString>> sections; // group → key in the group → text
    for (const auto& [key, text] : texts) {
        const qsizetype slash = key.indexOf(u'/');
        if (slash < 0)
            sections[QString()][key] = text;
        else
            sections[key.left(slash)][key.mid(slash + 1)] = text;
    }
    QByteArray ini;
    for (const auto& [group, entries] : sections)
        appendSection(ini, group, entries);
    return ini;
}

bool IniFileWriter::hasWork() const
{
    return std::any_of(m_files.begin(), m_files.end(), [](const auto& entry) {
        return entry.second.isDirty && !entry.second.lastSaveFailed;
    });
}

void IniFileWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_isStopping || hasWork(); });
        if (!hasWork())
            break;
        m_isSaving = true;
        for (auto& [path, file] : m_files) {
            if (file.isDirty && !file.lastSaveFailed)
                save(path, file, lock);
        }
        m_isSaving = false;
        m_idle.notify_all();
    }
}

// Called with the lock held; lets it go while the disk is busy. `file` stays valid since entries are
// never erased.
void IniFileWriter::save(const QString& path, File& file, std::unique_lock<std::mutex>& lock)
{
    const std::uint64_t version = file.version;
    const QByteArray ini = iniText(file.texts);
    file.isDirty = false;
    lock.unlock();
    QDir().mkpath(QFileInfo(path).path());
    const std::optional<std::string> failure =
        AtomicFileWriter::writeFile(QFile::encodeName(path).toStdString(), std::string_view(ini.data(), ini.size()));
    lock.lock();
    if (!failure) {
        file.failureLogged = false;
        return;
    }
    file.isDirty = true;
    // A write made meanwhile deserves its own attempt; otherwise wait for the next write or flush().
    file.lastSaveFailed = file.version == version;
    if (std::exchange(file.failureLogged, true))
        return;
    Diagnostics::log("Could not save settings to " + path.toStdString() + ": " + *failure);
}
