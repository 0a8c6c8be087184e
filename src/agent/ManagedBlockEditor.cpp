#include "agent/ManagedBlockEditor.h"

#include <QList>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QRegularExpression& hooksTablePattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"((?m)^\s*\[hooks\]\s*$)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& managedBlockPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?s)\n?# BEGIN BONKLY CODEX REACTIONS)"
                       R"((?:(?!# BEGIN BONKLY CODEX REACTIONS).)*?# END BONKLY CODEX REACTIONS\n?)"));
    return pattern;
}

const QRegularExpression& tableHeaderPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"((?m)^[ \t]*\[)"));
    return pattern;
}

// The tables inside a block other than our own [hooks] table, up to the end marker's line.
QString foreignTablesIn(const QString& block)
{
    const qsizetype end = block.lastIndexOf(QStringLiteral("# END BONKLY CODEX REACTIONS"));
    QRegularExpressionMatchIterator headers = tableHeaderPattern().globalMatch(block);
    while (headers.hasNext()) {
        const qsizetype start = headers.next().capturedStart();
        if (start >= end)
            break;
        const qsizetype lineEnd = block.indexOf(u'\n', start);
        const QString line = block.mid(start, lineEnd < 0 ? -1 : lineEnd - start);
        if (!hooksTablePattern().match(line).hasMatch()) {
            QString tables = block.mid(start, end - start);
            return tables.endsWith(u'\n') ? tables : tables + u'\n';
        }
    }
    return {};
}

struct Run
{
    qsizetype start;
    qsizetype length;
};

// The run of line feeds that touches `position`.
Run lineFeedRunAt(const QString& text, qsizetype position)
{
    qsizetype start = position;
    while (start > 0 && text[start - 1] == u'\n')
        --start;
    qsizetype end = position;
    while (end < text.size() && text[end] == u'\n')
        ++end;
    return {start, end - start};
}

// Three line feeds in a row become two, in one pass from the left, as if the block had never been there.
void collapseRuns(QString& text, const QList<qsizetype>& seams)
{
    QList<Run> runs;
    for (const qsizetype seam : seams) {
        const Run run = lineFeedRunAt(text, seam);
        if (run.length >= 3 && (runs.isEmpty() || runs.last().start != run.start))
            runs.append(run);
    }
    std::reverse(runs.begin(), runs.end());
    for (const Run& run : std::as_const(runs)) {
        const qsizetype kept = run.length / 3 * 2 + run.length % 3;
        text.remove(run.start, run.length - kept);
    }
}

} // namespace

bool ManagedBlockEditor::hasHooksTable(const QString& text)
{
    return hooksTablePattern().match(text).hasMatch();
}

QString ManagedBlockEditor::withoutManagedBlocks(const QString& text)
{
    QString result;
    QList<qsizetype> seams;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator blocks = managedBlockPattern().globalMatch(text);
    while (blocks.hasNext()) {
        const QRegularExpressionMatch block = blocks.next();
        result += QStringView(text).mid(copied, block.capturedStart() - copied);
        seams.append(result.size());
        result += u'\n';
        const QString foreign = foreignTablesIn(block.captured());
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
