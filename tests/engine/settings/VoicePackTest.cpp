/*
 * Fixes the rules by which a voice pack's stored text becomes a lookup key, a canonical name, a
 * title and a list of folder names. The stored text itself is kept untouched and decides equality,
 * while the id follows the canonical name, so aliases of one pack share an id without being equal.
 * Most tests run a table of input and expected text through one method. The last one holds the
 * built-in list to a fixed order and to titles that agree with the same rules.
 */
#include "engine/settings/VoicePack.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

struct TextCase
{
    const char* input;
    const char* expected;
};

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(VoicePack, EmptyTextIsTheDefaultPackAndAnythingElseStaysAsGiven)
{
    // Nothing is trimmed: only zero-length text is replaced, and a lone space remains a pack name
    // of its own.
    EXPECT_EQ(VoicePack(QString()).rawValue(), "sexy");
    EXPECT_EQ(VoicePack(), VoicePack(QString()));
    EXPECT_EQ(VoicePack(" ").rawValue(), " ");
    EXPECT_EQ(VoicePack(" Pain\t").rawValue(), " Pain\t");
}

// The key can be empty, as for "--_ ", or longer than its input, so callers cannot rely on its
// length. Tabs and dots survive because they are not among the three dropped characters.
TEST(VoicePack, NormalizedKeyLowerCasesAndDropsOnlySpacesUnderscoresAndHyphens)
{
    // clang-format off
    const TextCase cases[] = {
        {"Combo Hit",       "combohit"},
        {"sexy - british",  "sexybritish"},
        {"A_b-C d",         "abcd"},
        {"--_ ",            ""},
        {"tab\there.v2",    "tab\there.v2"},
        {"ÄRGER",           "ärger"},
        {"İ",               "i\u0307"}, // full lower-casing: one character becomes two
    };
    // clang-format on
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(VoicePack::normalizedKey(utf8(c.input)), utf8(c.expected));
    }
}

// Case, hyphens and underscores are ignored when an alias is matched, but a name that is no alias
// comes back exactly as stored. Gentle-Men folds to gentleman, while Gentleman keeps its capital,
// and punches is not taken for punch.
TEST(VoicePack, CanonicalNameFoldsOnlyTheComboAndGentlemanAliases)
{
    // clang-format off
    const TextCase cases[] = {
        {"Combo_Hit",  "comboHit"},
        {"COMBO",      "comboHit"},
        {"punch",      "comboHit"},
        {"combo-hit",  "comboHit"},
        {"comboHit",   "comboHit"},
        {"Gentle-Men", "gentleman"},
        {"Gentleman",  "Gentleman"},
        {"My Pack",    "My Pack"},
        {"Sexy",       "Sexy"},
        {"punches",    "punches"},
    };
    // clang-format on
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(VoicePack(utf8(c.input)).canonicalName(), utf8(c.expected));
    }
}

// The built-in title is found through the canonical name, so punch becomes comboHit and shows as
// Combo Hit. That match is exact: sexy_british finds no title and is title-cased instead. Runs of
// spaces, underscores and hyphens count as one word break, so "__a--b  c_" gives A B C, and
// letters after the first keep their case, as in DJ.
TEST(VoicePack, DisplayNameUsesTheBuiltInTitleElseTitleCasesTheStoredText)
{
    // clang-format off
    const TextCase cases[] = {
        {"punch",           "Combo Hit"},
        {"gentlemen",       "Gentleman"},
        {"sexy",            "Moun"},
        {"Sexy",            "Sexy"},
        {"sexy - british",  "Moun (British)"},
        {"sexy - indian",   "Moun (Indian)"},
        {"sexy_british",    "Sexy British"},
        {"my_cool-pack",    "My Cool Pack"},
        {"DJ-mix",          "DJ Mix"},
        {"__a--b  c_",      "A B C"},
        {"--",              ""},
        {"tab\tpack",       "Tab\tpack"},
        {"straße",          "Straße"},
        {"ßpack",           "SSpack"},       // one character upper-cases to two
        {"e\u0301clair",    "E\u0301clair"}, // the accent stays on its letter
        {"\U00010428x",     "\U00010400x"},  // a letter outside the basic plane
    };
    // clang-format on
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(VoicePack(utf8(c.input)).displayName(), utf8(c.expected));
    }
}

TEST(VoicePack, TitleCasedNameIsBuiltFromTheStoredTextNotTheCanonicalName)
{
    // Both texts have the canonical name comboHit, yet punch gives Punch here, where displayName
    // gives Combo Hit.
    EXPECT_EQ(VoicePack("combo_hit").titleCasedName(), "Combo Hit");
    EXPECT_EQ(VoicePack("punch").titleCasedName(), "Punch");
}

TEST(VoicePack, FolderCandidatesListEveryAliasFolderOfThePack)
{
    // List equality includes order, so the lower-cased canonical name has to come first and the
    // other aliases after it in this sequence.
    const QStringList combo = {"combohit", "combo-hit", "combo_hit", "combo", "punch"};
    struct Case
    {
        const char* input;
        QStringList expected;
    };
    // A pack without aliases gives one folder, its name in lower case with spaces and hyphens
    // kept, unlike the normalized key.
    const Case cases[] = {
        {"Combo", combo},
        {"comboHit", combo},
        {"Gentle_men", {"gentleman", "gentlemen"}},
        {"My Pack", {"my pack"}},
        {"Sexy - British", {"sexy - british"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(VoicePack(utf8(c.input)).folderCandidates(), c.expected);
    }
}

TEST(VoicePack, AliasFormsShareAnIdButStayUnequal)
{
    const VoicePack combo("combo");
    const VoicePack comboHit("comboHit");
    EXPECT_NE(combo, comboHit);
    EXPECT_NE(qHash(combo), qHash(comboHit));
    EXPECT_EQ(combo.id(), "comboHit");
    EXPECT_EQ(comboHit.id(), "comboHit");
    // The second "combo" merges with the first while comboHit stays, leaving 2 of 3. Code that
    // wants one entry per pack has to compare ids.
    EXPECT_EQ(QSet<VoicePack>({combo, comboHit, VoicePack("combo")}).size(), 2);
    EXPECT_NE(VoicePack("sexy"), VoicePack("Sexy"));
}

TEST(VoicePack, BuiltInPacksInProbingOrderWithTheirTitles)
{
    // clang-format off
    const TextCase expected[] = {
        {"sexy",           "Moun"},
        {"pain",           "Pain"},
        {"halo",           "Halo"},
        {"lizard",         "Lizard"},
        {"comboHit",       "Combo Hit"},
        {"male",           "Male"},
        {"fart",           "Fart"},
        {"gentleman",      "Gentleman"},
        {"yamete",         "Yamete"},
        {"goat",           "Goat"},
        {"sexy - british", "Moun (British)"},
        {"sexy - indian",  "Moun (Indian)"},
    };
    // clang-format on
    const QList<VoicePack>& builtIn = VoicePack::builtIn();
    // Fatal on a mismatch because the loop indexes the table by position and a longer list would
    // run past its end.
    ASSERT_EQ(builtIn.size(), std::size(expected));
    for (qsizetype i = 0; i < builtIn.size(); ++i) {
        SCOPED_TRACE(expected[i].input);
        EXPECT_EQ(builtIn[i].rawValue(), utf8(expected[i].input));
        // Each built-in text must already be canonical; an entry stored as combo would get the id
        // comboHit and fail here.
        EXPECT_EQ(builtIn[i].id(), builtIn[i].rawValue());
        EXPECT_EQ(builtIn[i].displayName(), utf8(expected[i].expected));
    }
}
