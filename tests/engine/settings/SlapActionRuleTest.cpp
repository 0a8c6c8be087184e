/*
 * Checks how a slap-action rule is turned into JSON and read back, and how an application path
 * becomes a label. Decoding takes a table of raw texts, where a bad input gives an empty optional
 * and not a partly filled rule. A second test feeds toJson straight into fromJson for each kind,
 * so the two have to change together.
 */
#include "engine/settings/SlapActionRule.h"

#include <gtest/gtest.h>

TEST(SlapActionRule, JsonDecodingNeedsAllThreeMembersAsStringsAndAKnownKind)
{
    struct Case
    {
        const char* json;
        std::optional<SlapActionRule> rule;
    };
    // The two accepted rows show that member order and unknown members do not matter and that
    // empty strings are valid values. Kinds are matched with their case, so OpenWebsite is
    // refused.
    const Case cases[] = {
        {R"({"kind":"openWebsite","applicationPath":"","websiteURL":"x"})",
         SlapActionRule{SlapActionKind::openWebsite, "", "x"}},
        {R"({"websiteURL":"","extra":[1],"kind":"closeAllAppsDangerous","applicationPath":"/a b.desktop"})",
         SlapActionRule{SlapActionKind::closeAllAppsDangerous, "/a b.desktop", ""}},
        {R"({"kind":"openWebsite","websiteURL":"x"})", std::nullopt},
        {R"({"kind":"openWebsite","applicationPath":"","websiteURL":null})", std::nullopt},
        {R"({"kind":"openWebsite","applicationPath":"","websiteURL":1})", std::nullopt},
        {R"({"kind":"OpenWebsite","applicationPath":"","websiteURL":""})", std::nullopt},
        {R"({"kind":"launchRocket","applicationPath":"","websiteURL":""})", std::nullopt},
        {R"(["none","",""])", std::nullopt},
        {R"({"kind":"none")", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(SlapActionRule::fromJson(c.json), c.rule);
    }
}

TEST(SlapActionRule, EveryKindRoundTripsThroughJsonWithItsTexts)
{
    for (const SlapActionKind kind : allCases<SlapActionKind>) {
        SCOPED_TRACE(std::string(rawValue(kind)));
        const SlapActionRule rule{kind, QString::fromUtf8("/usr/share/applications/Ünï \"code\".desktop"), ""};
        EXPECT_EQ(SlapActionRule::fromJson(rule.toJson()), rule);
    }
    // Compared as exact text: compact, with the members in alphabetical order.
    EXPECT_EQ(SlapActionRule{}.toJson(), R"({"applicationPath":"","kind":"none","websiteURL":""})");
}

TEST(SlapActionRule, ApplicationDisplayNameIsTheFileNameWithoutExtension)
{
    struct Case
    {
        QString path;
        QString name;
    };
    // Only the last suffix is dropped, so org.gnome.Calculator keeps its inner dots. A trailing
    // slash is ignored, and a leading dot does not start a suffix.
    const Case cases[] = {
        {"", "Choose app"},
        {"/usr/share/applications/org.gnome.Calculator.desktop", "org.gnome.Calculator"},
        {"/Applications/Safari.app/", "Safari"},
        {"/usr/bin/firefox", "firefox"},
        {"/home/me/.hidden", ".hidden"},
        {"relative/My Tool.sh", "My Tool"},
        {"/", "/"},
    };
    for (const Case& c : cases) {
        const SlapActionRule rule{SlapActionKind::openApplication, c.path, {}};
        EXPECT_EQ(rule.applicationDisplayName(), c.name) << c.path.toStdString();
    }
}
