#include "engine/reactions/NaturalOrder.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

TEST(NaturalOrder, OrdersNumbersByValueAndLettersWithoutCase)
{
    // The process locale must not matter (CI runs with LANG unset).
    std::setlocale(LC_ALL, "C");
    struct Case
    {
        const char* first;
        const char* second;
    };
    const Case ascending[] = {
        {"clip2", "clip10"},
        {"/a/clip9.wav", "/a/clip10.wav"},
        {"99_x.mp3", "100_x.mp3"},
        {"apple", "Banana"},
        {"Apple", "banana"},
        {"Moun", "Moun (British)"},
        {"Moun (British)", "Moun (Indian)"},
        {"Moun (Indian)", "Pain"},
        {"a1b2", "a1b10"},
        {"clip7", "clip07"}, // equal values: fewer leading zeros first
        {"Clip", "clip"},    // equal but for case: a fixed exact order
        {"x", "x1"},
    };
    for (const Case& c : ascending) {
        SCOPED_TRACE(std::string(c.first) + " < " + c.second);
        EXPECT_LT(NaturalOrder::compare(QString(c.first), QString(c.second)), 0);
        EXPECT_GT(NaturalOrder::compare(QString(c.second), QString(c.first)), 0);
    }
    EXPECT_EQ(NaturalOrder::compare(u"clip10", u"clip10"), 0);
}

TEST(NaturalOrder, SortIsStableAndNumericAware)
{
    QStringList names = {"clip10", "clip1", "Clip3", "clip2", "clip20"};
    NaturalOrder::sort(names);
    EXPECT_EQ(names, (QStringList{"clip1", "clip2", "Clip3", "clip10", "clip20"}));
}

TEST(NaturalOrder, AccentedLettersSortWithTheirBaseLettersWhateverTheLocale)
{
    // Swedish puts Ö after Z; the order must not follow the user's settings.
    std::setlocale(LC_ALL, "C");
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    qputenv("LC_COLLATE", "sv_SE.UTF-8");
    QStringList names = {"Zed", "Öl", "Éclair", "Eagle", "ol", "Oma", "Fig", "élan", "Elan", "10 Ölen", "9 Öl"};
    NaturalOrder::sort(names);
    EXPECT_EQ(names,
              (QStringList{"9 Öl", "10 Ölen", "Eagle", "Éclair", "Elan", "élan", "Fig", "ol", "Öl", "Oma", "Zed"}));
    QLocale::setDefault(saved);
    qunsetenv("LC_COLLATE");
}
