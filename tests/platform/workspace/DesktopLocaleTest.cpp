/*
 * Checks how locale settings turn into an ordered list of language names for looking up
 * translations. The first test expands a single locale; the second picks locales from environment
 * variables and joins their expansions.
 */
#include "platform/workspace/DesktopLocale.h"

#include <gtest/gtest.h>

TEST(DesktopLocale, LocaleNamesGoFromTheMostToTheLeastSpecific)
{
    struct Case
    {
        const char* locale;
        QStringList names;
    };
    // The codeset after the dot is dropped and the modifier after the @ is kept. A name with the
    // country but no modifier comes before one with the modifier but no country.
    const Case cases[] = {
        {"de_AT.UTF-8@euro", {"de_AT@euro", "de_AT", "de@euro", "de"}},
        {"de_AT.UTF-8", {"de_AT", "de"}},
        {"pt_BR", {"pt_BR", "pt"}},
        {"sr@latin", {"sr@latin", "sr"}},
        {"fr", {"fr"}},
        {"C.UTF-8", {}},
        {"C", {}},
        {"POSIX", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(DesktopLocale::localeNames(c.locale), c.names);
    }
}

TEST(DesktopLocale, LanguageNamesFollowTheMessageLocaleOfTheEnvironment)
{
    struct Case
    {
        const char* name;
        QList<std::pair<QString, QString>> variables;
        QStringList names;
    };
    // In "duplicates once", de:de_AT expands to de, de_AT, de, and LANG adds de_AT and de again;
    // keeping the first of each leaves de, de_AT. LANGUAGE only counts if the locale chosen from
    // the other variables is not C.
    const Case cases[] = {
        {"LANG alone", {{"LANG", "de_AT.UTF-8"}}, {"de_AT", "de"}},
        {"LC_MESSAGES over LANG", {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, {"fr_FR", "fr"}},
        {"LC_ALL over all", {{"LC_ALL", "nl_NL"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "de_DE"}}, {"nl_NL", "nl"}},
        {"empty LC_ALL skipped", {{"LC_ALL", ""}, {"LANG", "it_IT.UTF-8"}}, {"it_IT", "it"}},
        {"LANGUAGE list first",
         {{"LANGUAGE", "pt_BR:es"}, {"LANG", "en_GB.UTF-8"}},
         {"pt_BR", "pt", "es", "en_GB", "en"}},
        {"duplicates once", {{"LANGUAGE", "de:de_AT"}, {"LANG", "de_AT.UTF-8"}}, {"de", "de_AT"}},
        {"LANGUAGE ignored in the C locale", {{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}}, {}},
        {"nothing set", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment;
        for (const auto& [name, value] : c.variables)
            environment.insert(name, value);
        EXPECT_EQ(DesktopLocale::languageNames(environment), c.names);
    }
}
