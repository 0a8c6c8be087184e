/*
 * Cuts the marked blocks out of a configuration text while keeping tables that others wrote inside
 * them. withoutManagedBlocks walks the pattern's matches from left to right, copies the text
 * between them and asks foreignTablesIn which part of each block must stay.
 */
#include "agent/ManagedBlockEditor.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& managedBlockPattern()
{
    // The markers are escaped to match literally, and (?s) lets the dot cross lines. The lookahead
    // keeps a match from running over another begin marker: in begin, begin, end, only the second
    // begin up to the end is taken.
    static const QRegularExpression pattern = [] {
        const QString begin = QRegularExpression::escape(ManagedBlockEditor::beginMarker.toString());
        const QString end = QRegularExpression::escape(ManagedBlockEditor::endMarker.toString());
        return QRegularExpression(QStringLiteral("(?s)(?:\\r?\\n)?") + begin + QStringLiteral("(?:(?!") + begin +
                                  QStringLiteral(").)*?") + end);
    }();
    return pattern;
}

const QRegularExpression& tableHeaderPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"((?m)^[ \t]*\[)"));
    return pattern;
}

const QRegularExpression& ourTableHeaderPattern()
{
    // Matched against a single line cut at its line feed, hence the optional carriage return that
    // a CRLF text leaves at the end.
    static const QRegularExpression pattern(QStringLiteral(R"(^[ \t]*\[hooks\][ \t]*\r?$)"));
    return pattern;
}

// The tables inside a block other than our own [hooks] table, up to the end marker's line.
QString foreignTablesIn(const QString& block, const QString& lineBreak)
{
    const qsizetype end = block.lastIndexOf(ManagedBlockEditor::endMarker);
    QRegularExpressionMatchIterator headers = tableHeaderPattern().globalMatch(block);
    while (headers.hasNext()) {
        const qsizetype start = headers.next().capturedStart();
        if (start >= end)
            break;
        const qsizetype lineEnd = block.indexOf(u'\n', start);
        const QString line = block.mid(start, lineEnd < 0 ? -1 : lineEnd - start);
        if (!ourTableHeaderPattern().match(line).hasMatch()) {
            // Everything from the first foreign header to the end marker is kept, including any
            // later table.
            const QString tables = block.mid(start, end - start);
            return tables.endsWith(u'\n') ? tables : tables + lineBreak;
        }
    }
    return {};
}

} // namespace

QString ManagedBlockEditor::lineBreakOf(const QString& text)
{
    const qsizetype firstLineFeed = text.indexOf(u'\n');
    // An index of 0 or -1 has no character before it, so a text that starts with a line feed or
    // has none yields a plain line feed.
    return firstLineFeed > 0 && text[firstLineFeed - 1] == u'\r' ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

QString ManagedBlockEditor::withoutManagedBlocks(const QString& text, const QString& lineBreak)
{
    QString result;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator blocks = managedBlockPattern().globalMatch(text);
    while (blocks.hasNext()) {
        const QRegularExpressionMatch block = blocks.next();
        const QString captured = block.captured();
        result += QStringView(text).mid(copied, block.capturedStart() - copied);
        const QString foreign = foreignTablesIn(captured, lineBreak);
        // The match swallowed the line break before the begin marker; it is put back here, or the
        // kept tables would join the user's preceding line.
        if (!foreign.isEmpty())
            result += captured.left(captured.indexOf(ManagedBlockEditor::beginMarker)) + foreign;
        copied = block.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}
