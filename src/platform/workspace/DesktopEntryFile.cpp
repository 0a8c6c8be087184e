/*
 * Reads the main group of a desktop-entry file into a hash of keys and values. read guards the
 * file access and hands the decoded text to parse, which resolves the string escapes once while
 * storing. The lookups afterwards work on the resolved text, and the boolean, list and localized
 * forms are interpreted on each call from value, where an absent key is an empty string.
 */
#include "platform/workspace/DesktopEntryFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Far above any real entry; a larger file named .desktop is not read into the interface's thread.
constexpr qint64 maximumFileSize = 1024 * 1024;

// The escapes of every string value: \s, \n, \t, \r and \\.
QString unescapeValue(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash that ends the value has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            result += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            result += u' ';
            break;
        case 'n':
            result += u'\n';
            break;
        case 't':
            result += u'\t';
            break;
        case 'r':
            result += u'\r';
            break;
        case '\\':
            result += u'\\';
            break;
        default:
            // An unknown escape keeps both characters, because Exec has a second quoting layer
            // that needs them: \" arrives there intact, while \\$ becomes \$ here and $ once the
            // quotes are resolved.
            result += c;
            result += next;
        }
    }
    return result;
}

} // namespace

std::optional<DesktopEntryFile> DesktopEntryFile::read(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maximumFileSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The read is capped as well, since the file can grow after its size was checked.
    return parse(QString::fromUtf8(file.read(maximumFileSize)));
}

DesktopEntryFile DesktopEntryFile::parse(const QString& contents)
{
    DesktopEntryFile file;
    bool inMainGroup = false;
    for (const QString& rawLine : contents.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Each group header sets the flag anew, so the keys of a following action group, such
            // as its own Name and Exec, cannot overwrite the main ones.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // Only the first equals sign separates, so Exec=env A=b app keeps A=b in its value. A line
        // without one, or with nothing before it, is skipped; a repeated key takes its last value.
        const qsizetype equals = line.indexOf(u'=');
        if (inMainGroup && equals > 0)
            file.m_entries.insert(line.left(equals).trimmed(), unescapeValue(line.mid(equals + 1).trimmed()));
    }
    return file;
}

QString DesktopEntryFile::value(const QString& key) const
{
    return m_entries.value(key);
}

QString DesktopEntryFile::localizedValue(const QString& key, const QStringList& languageNames) const
{
    for (const QString& name : languageNames) {
        // An empty translation would hide the untranslated text; it is passed over.
        if (const QString translated = value(key + u'[' + name + u']'); !translated.isEmpty())
            return translated;
    }
    return value(key);
}

bool DesktopEntryFile::booleanValue(const QString& key) const
{
    // Only the exact lower-case word counts; True, 1 and an absent key are all false.
    return value(key) == QLatin1String("true");
}

QStringList DesktopEntryFile::listValue(const QString& key) const
{
    return value(key).split(u';', Qt::SkipEmptyParts);
}
