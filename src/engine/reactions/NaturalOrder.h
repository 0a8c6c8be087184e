#pragma once

#include <QStringList>
#include <QStringView>

// The order of file lists and pack names: case-insensitive, with runs of digits compared by value, so
// 'clip2' comes before 'clip10'. It never depends on the process locale (CI runs with LANG unset), and
// texts that compare equal that way are ordered by leading zeros and then exactly, so the order is total.
struct NaturalOrder
{
    // Negative, zero or positive as a sorts before, with or after b; zero only for identical texts.
    static int compare(QStringView a, QStringView b);
    static bool less(QStringView a, QStringView b) { return compare(a, b) < 0; }
    // Stable, so equal entries keep their order.
    static void sort(QStringList& texts);
};
