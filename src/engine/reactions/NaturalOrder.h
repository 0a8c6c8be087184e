#pragma once

#include <QStringList>
#include <QStringView>
#include <vector>

// The order of file lists and pack names, as a file manager shows them: case-insensitive, accented letters
// with their base letters, runs of digits compared by value (so 'clip2' comes before 'clip10'). It is the
// root collation, the same whatever the user's locale settings (CI runs with LANG unset). Texts that
// compare equal that way are ordered by leading zeros and then exactly, so the order is total.
// Any thread.
struct NaturalOrder
{
    // Negative, zero or positive as a sorts before, with or after b; zero only for identical texts.
    static int compare(QStringView a, QStringView b);
    static bool less(QStringView a, QStringView b) { return compare(a, b) < 0; }
    // Stable, so equal entries keep their order.
    static void sort(QStringList& texts);
    // The indexes of `texts` in sorted order, equal entries in their given order.
    static std::vector<qsizetype> stableOrder(const QStringList& texts);
};
