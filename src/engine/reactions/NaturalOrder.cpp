#include "engine/reactions/NaturalOrder.h"

#include <QString>
#include <algorithm>

namespace {

struct DigitRun
{
    QStringView significant; // without leading zeros
    qsizetype length = 0;    // with them
};

DigitRun digitRun(QStringView text, qsizetype start)
{
    qsizetype end = start;
    while (end < text.size() && text[end].isDigit())
        ++end;
    qsizetype first = start;
    while (first < end - 1 && text[first].digitValue() == 0)
        ++first;
    return {text.sliced(first, end - first), end - start};
}

int compareRuns(const DigitRun& a, const DigitRun& b)
{
    if (a.significant.size() != b.significant.size())
        return a.significant.size() < b.significant.size() ? -1 : 1;
    for (qsizetype i = 0; i < a.significant.size(); ++i) {
        const int difference = a.significant[i].digitValue() - b.significant[i].digitValue();
        if (difference != 0)
            return difference;
    }
    return 0;
}

} // namespace

int NaturalOrder::compare(QStringView a, QStringView b)
{
    const QString foldedA = a.toString().toCaseFolded();
    const QString foldedB = b.toString().toCaseFolded();
    qsizetype i = 0;
    qsizetype j = 0;
    int zerosTieBreak = 0;
    while (i < foldedA.size() && j < foldedB.size()) {
        if (foldedA[i].isDigit() && foldedB[j].isDigit()) {
            const DigitRun runA = digitRun(foldedA, i);
            const DigitRun runB = digitRun(foldedB, j);
            if (const int order = compareRuns(runA, runB); order != 0)
                return order;
            if (zerosTieBreak == 0 && runA.length != runB.length)
                zerosTieBreak = runA.length < runB.length ? -1 : 1;
            i += runA.length;
            j += runB.length;
            continue;
        }
        if (foldedA[i] != foldedB[j])
            return foldedA[i].unicode() < foldedB[j].unicode() ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < foldedA.size() || j < foldedB.size())
        return i < foldedA.size() ? 1 : -1;
    if (zerosTieBreak != 0)
        return zerosTieBreak;
    return a.compare(b, Qt::CaseSensitive);
}

void NaturalOrder::sort(QStringList& texts)
{
    std::stable_sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) { return less(a, b); });
}
