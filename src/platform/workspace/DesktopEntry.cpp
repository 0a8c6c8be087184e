/*
 * Turns the text of a .desktop file into a program and arguments that can be started without a
 * shell. load and parse differ only in where the text comes from; both end in fromFile, which
 * checks the type, splits Exec into words and then expands the field codes inside each word.
 * Splitting comes first, so a Name or path with spaces that replaces a code stays within one
 * argument. A stage that fails gives nullopt, so the caller never gets a half-built command.
 */
#include "platform/workspace/DesktopEntry.h"

namespace {

// Splits at unquoted spaces; inside double quotes a backslash takes the next character literally.
std::optional<QStringList> splitExec(const QString& exec)
{
    QStringList words;
    QString word;
    // Kept apart from word being empty, so that a quoted empty string still counts as a word: app
    // "" x gives three words.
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
    // An unclosed quote rejects the whole line, since the end of the last argument would be a
    // guess.
    if (quoted)
        return std::nullopt;
    if (inWord)
        words << word;
    return words;
}

// Field codes: files and URLs are never passed at a slap, so %f %F %u %U and the deprecated codes vanish.
QStringList expandFieldCodes(const QStringList& words, const DesktopEntryFile& entries, const QString& path)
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
        // Tells a word emptied by a dropped code from one that was empty anyway: %f disappears, ""
        // stays as an empty argument and --file=%f becomes --file=.
        bool droppedCode = false;
        for (qsizetype i = 0; i < word.size(); ++i) {
            // A percent sign at the end of a word has no code after it and is kept, so 50% stays
            // 50%.
            if (word[i] != u'%' || i + 1 == word.size()) {
                expanded += word[i];
                continue;
            }
            // Advancing here consumes the code, so %%f becomes the literal text %f and is not
            // expanded a second time.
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
    const std::optional<DesktopEntryFile> file = DesktopEntryFile::read(path);
    if (!file)
        return std::nullopt;
    return fromFile(*file, path);
}

std::optional<DesktopEntry> DesktopEntry::parse(const QString& contents, const QString& path)
{
    return fromFile(DesktopEntryFile::parse(contents), path);
}

std::optional<DesktopEntry> DesktopEntry::fromFile(const DesktopEntryFile& entries, const QString& path)
{
    if (entries.value(QStringLiteral("Type")) != QLatin1String("Application"))
        return std::nullopt;
    const std::optional<QStringList> words = splitExec(entries.value(QStringLiteral("Exec")));
    if (!words)
        return std::nullopt;
    const QStringList arguments = expandFieldCodes(*words, entries, path);
    // Covers a missing Exec, which splits into no words, and a line starting with "", which names
    // no program. Callers may therefore use arguments.first() unchecked.
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return std::nullopt;
    return DesktopEntry{arguments, entries.value(QStringLiteral("Path"))};
}
