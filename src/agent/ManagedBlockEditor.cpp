#include "agent/ManagedBlockEditor.h"

#include <QList>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QRegularExpression& managedBlockPattern()
{
    static const QRegularExpression pattern = [] {
        const QString begin = QRegularExpression::escape(ManagedBlockEditor::beginMarker.toString());
        const QString end = QRegularExpression::escape(ManagedBlockEditor::endMarker.toString());
        return QRegularExpression(QStringLiteral("(?s)(?:\\r?\\n)?") + begin + QStringLiteral("(?:(?!") + begin +
                                  QStringLiteral(").)*?") + end + QStringLiteral("(?:\\r?\\n)?"));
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
            const QString tables = block.mid(start, end - start);
            return tables.endsWith(u'\n') ? tables : tables + lineBreak;
        }
    }
    return {};
}

// Length of the line break ending just before `position` (0 when there is none).
qsizetype breakBefore(const QString& text, qsizetype position)
{
    if (position < 1 || text[position - 1] != u'\n')
        return 0;
    return position >= 2 && text[position - 2] == u'\r' ? 2 : 1;
}

// Length of the line break starting at `position` (0 when there is none).
qsizetype breakAt(const QString& text, qsizetype position)
{
    if (position < text.size() && text[position] == u'\n')
        return 1;
    return position + 1 < text.size() && text[position] == u'\r' && text[position + 1] == u'\n' ? 2 : 0;
}

struct Run
{
    qsizetype start;
    qsizetype end;
    QList<qsizetype> breakLengths;
};

// The run of line breaks that touches `position`.
Run lineBreakRunAt(const QString& text, qsizetype position)
{
    Run run{position, position, {}};
    while (const qsizetype length = breakBefore(text, run.start)) {
        run.start -= length;
        run.breakLengths.prepend(length);
    }
    while (const qsizetype length = breakAt(text, run.end)) {
        run.end += length;
        run.breakLengths.append(length);
    }
    return run;
}

// Three line breaks in a row become two, in one pass from the left, as if the block had never been there.
void collapseRuns(QString& text, const QList<qsizetype>& seams)
{
    QList<Run> runs;
    for (const qsizetype seam : seams) {
        const Run run = lineBreakRunAt(text, seam);
        if (run.breakLengths.size() >= 3 && (runs.isEmpty() || runs.last().start != run.start))
            runs.append(run);
    }
    std::reverse(runs.begin(), runs.end());
    for (const Run& run : std::as_const(runs)) {
        const qsizetype count = run.breakLengths.size();
        const qsizetype dropped = count - (count / 3 * 2 + count % 3);
        qsizetype length = 0;
        for (qsizetype i = 0; i < dropped; ++i)
            length += run.breakLengths[i];
        text.remove(run.start, length);
    }
}

} // namespace

QString ManagedBlockEditor::lineBreakOf(const QString& text)
{
    const qsizetype firstLineFeed = text.indexOf(u'\n');
    return firstLineFeed > 0 && text[firstLineFeed - 1] == u'\r' ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

QString ManagedBlockEditor::withoutManagedBlocks(const QString& text, const QString& lineBreak)
{
    QString result;
    QList<qsizetype> seams;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator blocks = managedBlockPattern().globalMatch(text);
    while (blocks.hasNext()) {
        const QRegularExpressionMatch block = blocks.next();
        result += QStringView(text).mid(copied, block.capturedStart() - copied);
        seams.append(result.size());
        result += lineBreak;
        const QString foreign = foreignTablesIn(block.captured(), lineBreak);
        if (!foreign.isEmpty()) {
            result += foreign;
            seams.append(result.size());
        }
        copied = block.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    collapseRuns(result, seams);
    return result;
}
