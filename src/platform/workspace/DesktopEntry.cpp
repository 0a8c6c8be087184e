#include "platform/workspace/DesktopEntry.h"

#include <QFile>
#include <QHash>

namespace {

// The escapes of every string value: \s, \n, \t, \r and \\.
QString unescapeValue(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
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
            result += c;
            result += next;
        }
    }
    return result;
}

QHash<QString, QString> mainGroup(const QString& contents)
{
    QHash<QString, QString> entries;
    bool inMainGroup = false;
    for (const QString& rawLine : contents.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inMainGroup && equals > 0)
            entries.insert(line.left(equals).trimmed(), unescapeValue(line.mid(equals + 1).trimmed()));
    }
    return entries;
}

// Splits at unquoted spaces; inside double quotes a backslash takes the next character literally.
std::optional<QStringList> splitExec(const QString& exec)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else if (c == u'\\' && i + 1 < exec.size())
                word += exec[++i];
            else
                word += c;
        } else if (c == u' ' || c == u'\t') {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            if (c == u'"')
                quoted = true;
            else
                word += c;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inWord)
        words << word;
    return words;
}

// Field codes: files and URLs are never passed at a slap, so %f %F %u %U and the deprecated codes vanish.
QStringList expandFieldCodes(const QStringList& words, const QHash<QString, QString>& entries, const QString& path)
{
    QStringList arguments;
    for (const QString& word : words) {
        if (word == QLatin1String("%i")) {
            // An empty or missing Icon expands to nothing, not to "--icon" with an empty name.
            if (const QString icon = entries.value(QStringLiteral("Icon")); !icon.isEmpty())
                arguments << QStringLiteral("--icon") << icon;
            continue;
        }
        QString expanded;
        bool droppedCode = false;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word[i] != u'%' || i + 1 == word.size()) {
                expanded += word[i];
                continue;
            }
            const QChar code = word[++i];
            if (code == u'%')
                expanded += u'%';
            else if (code == u'c')
                expanded += entries.value(QStringLiteral("Name"));
            else if (code == u'k')
                expanded += path;
            else
                droppedCode = true;
        }
        if (!expanded.isEmpty() || !droppedCode)
            arguments << expanded;
    }
    return arguments;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(QString::fromUtf8(file.readAll()), path);
}

std::optional<DesktopEntry> DesktopEntry::parse(const QString& contents, const QString& path)
{
    const QHash<QString, QString> entries = mainGroup(contents);
    if (entries.value(QStringLiteral("Type")) != QLatin1String("Application"))
        return std::nullopt;
    const std::optional<QStringList> words = splitExec(entries.value(QStringLiteral("Exec")));
    if (!words)
        return std::nullopt;
    const QStringList arguments = expandFieldCodes(*words, entries, path);
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return std::nullopt;
    return DesktopEntry{arguments, entries.value(QStringLiteral("Path"))};
}
