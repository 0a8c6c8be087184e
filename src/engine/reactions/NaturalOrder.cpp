#include "engine/reactions/NaturalOrder.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <numeric>

namespace {

// One per thread: a collator is not safe to share, as it sets itself up on first use.
const QCollator& collator()
{
    thread_local const QCollator instance = [] {
        // English collates by the root rules and is always present, unlike a named root locale.
        QCollator rootCollator{QLocale(QLocale::English)};
        rootCollator.setNumericMode(true);
        rootCollator.setCaseSensitivity(Qt::CaseInsensitive);
        return rootCollator;
    }();
    return instance;
}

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

// The order among texts that the collation holds equal (they differ in case, leading zeros or characters
// it ignores): code points with digit runs by value, then fewer leading zeros, then exactly.
int tieBreak(QStringView a, QStringView b)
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

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

int NaturalOrder::compare(QStringView a, QStringView b)
{
    if (const int order = collator().compare(a, b); order != 0)
        return sign(order);
    return sign(tieBreak(a, b));
}

std::vector<qsizetype> NaturalOrder::stableOrder(const QStringList& texts)
{
    // Keys are made once per text; comparing two keys is then a plain byte comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& text : texts)
        keys.push_back(collator().sortKey(text));
    std::vector<qsizetype> order(static_cast<std::size_t>(texts.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int byKey = keys[static_cast<std::size_t>(a)].compare(keys[static_cast<std::size_t>(b)]);
        return byKey != 0 ? byKey < 0 : tieBreak(texts[a], texts[b]) < 0;
    });
    return order;
}

void NaturalOrder::sort(QStringList& texts)
{
    QStringList sorted;
    sorted.reserve(texts.size());
    for (const qsizetype index : stableOrder(texts))
        sorted.append(texts[index]);
    texts = std::move(sorted);
}
