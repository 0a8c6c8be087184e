/*
 * Checks how event, hook and variant texts from a sender become the enumerations and fields of an
 * AgentReaction. The first tests pin the raw values of the three enumerations and the mappings
 * that read a loosely worded name. The later ones cover the default variants and
 * AgentReaction::assemble, whose result depends on the same vocabulary, and then the level, tool
 * name and summary. The larger tests walk a table of hand-written results, so a changed mapping or
 * fallback fails on the row that names it.
 */
#include "agent/AgentReaction.h"

#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

namespace {

using Hook = CodexHookEvent;
using Post = CodexPostToolVariant;
using Stop = CodexStopVariant;

std::string text(QStringView value)
{
    return value.toString().toStdString();
}

// Takes each case to its raw value and back. Two cases with the same raw value would fail here,
// because the lookup can return only one of them.
template <class E> void expectEveryRawValueFindsItsCase()
{
    for (const E value : allCases<E>) {
        SCOPED_TRACE(text(rawValue(value)));
        EXPECT_EQ(fromRawValue<E>(rawValue(value).toString()), value);
    }
}

} // namespace

TEST(CodexEnumerations, RawValuesFindTheirCaseOnlyWholeAndInTheSameCase)
{
    expectEveryRawValueFindsItsCase<CodexHookEvent>();
    expectEveryRawValueFindsItsCase<CodexPostToolVariant>();
    expectEveryRawValueFindsItsCase<CodexStopVariant>();

    // The lookup is exact: another case, a trailing space or a null string yields no value instead
    // of a near match.
    for (const QString& raw : {QStringLiteral("stop"), QStringLiteral("Stop "), QStringLiteral("STOP"), QString()})
        EXPECT_FALSE(fromRawValue<CodexHookEvent>(raw)) << raw.toStdString();
    EXPECT_FALSE(fromRawValue<CodexPostToolVariant>(QStringLiteral("BuildFailed")));
    EXPECT_FALSE(fromRawValue<CodexStopVariant>(QStringLiteral("idle\n")));
}

TEST(CodexEnumerations, HookNamesFollowTheAgentsHookBlockOrder)
{
    QStringList names;
    // The whole list is compared, so reordering the enumeration fails as well as renaming a case.
    // The order also matters to CodexHookInstallerTest, which picks its expected status messages
    // by int(event).
    for (const Hook hook : allCases<Hook>)
        names.append(rawValue(hook).toString());
    EXPECT_EQ(names,
              QStringList({"SessionStart",
                           "UserPromptSubmit",
                           "PreToolUse",
                           "PermissionRequest",
                           "PostToolUse",
                           "PreCompact",
                           "PostCompact",
                           "Stop"}));
}

TEST(CodexEnumerations, ReactionNamesMapSemanticNamesThenRawValuesThenTheFallback)
{
    // One row holds the results of three separate mappings for the same name. A name may be known
    // to one and not to the others: "gaveUp" gives Stop::gaveUp but the fallback hook postToolUse
    // and the fallback genericFailure. The third fallback is Stop::idle. "Stop" matches a raw
    // value and gives Hook::stop, while "stop" matches nothing and falls back.
    struct Case
    {
        const char* name;
        Hook hook;
        Post postTool;
        Stop stop;
    };
    // clang-format off
    const Case cases[] = {
        {"finished",          Hook::stop,              Post::success,          Stop::success},
        {"testsPassed",       Hook::postToolUse,       Post::success,          Stop::success},
        {"stuck",             Hook::stop,              Post::genericFailure,   Stop::blocked},
        {"panic",             Hook::postToolUse,       Post::panicDelete,      Stop::idle},
        {"buildFailed",       Hook::postToolUse,       Post::buildFailed,      Stop::idle},
        {"repeatedFailure",   Hook::postToolUse,       Post::repeatedFailure,  Stop::idle},
        {"permissionRequest", Hook::permissionRequest, Post::genericFailure,   Stop::needsUser},
        {"thinking",          Hook::preToolUse,        Post::genericFailure,   Stop::idle},
        {"buildStarted",      Hook::preToolUse,        Post::genericFailure,   Stop::idle},
        {"sessionStarted",    Hook::sessionStart,      Post::genericFailure,   Stop::idle},
        {"userPromptSubmitted", Hook::userPromptSubmit, Post::genericFailure,  Stop::idle},
        {"compacting",        Hook::preCompact,        Post::genericFailure,   Stop::idle},
        {"PostCompact",       Hook::postCompact,       Post::genericFailure,   Stop::idle},
        {"Stop",              Hook::stop,              Post::genericFailure,   Stop::idle},
        {"timeout",           Hook::postToolUse,       Post::timeout,          Stop::idle},
        {"gaveUp",            Hook::postToolUse,       Post::genericFailure,   Stop::gaveUp},
        {"success",           Hook::postToolUse,       Post::success,          Stop::success},
        {"stop",              Hook::postToolUse,       Post::genericFailure,   Stop::idle},
        {"Finished",          Hook::postToolUse,       Post::genericFailure,   Stop::idle},
        {" finished",         Hook::postToolUse,       Post::genericFailure,   Stop::idle},
        {"",                  Hook::postToolUse,       Post::genericFailure,   Stop::idle},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(hookFromReactionEvent(name), c.hook);
        EXPECT_EQ(postToolVariantFromReactionVariant(name), c.postTool);
        EXPECT_EQ(stopVariantFromReactionVariant(name), c.stop);
    }
}

// For six hooks the expected default is a fixed word, shown with an event text that carries no
// meaning. For postToolUse and stop it is derived from the event: "panic" gives "panicDelete",
// while "PostToolUse" names no outcome and gives "genericFailure".
TEST(AgentReaction, DefaultVariantOfEachHook)
{
    struct Case
    {
        Hook hook;
        const char* event;
        const char* variant;
    };
    // clang-format off
    const Case cases[] = {
        {Hook::sessionStart,      "anything",    "startup"},
        {Hook::userPromptSubmit,  "anything",    "prompt"},
        {Hook::preToolUse,        "anything",    "start"},
        {Hook::permissionRequest, "anything",    "permission"},
        {Hook::preCompact,        "anything",    "start"},
        {Hook::postCompact,       "anything",    "done"},
        {Hook::postToolUse,       "panic",       "panicDelete"},
        {Hook::postToolUse,       "PostToolUse", "genericFailure"},
        {Hook::stop,              "stuck",       "blocked"},
        {Hook::stop,              "Stop",        "idle"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The hook alone would not identify the row, since postToolUse and stop each appear twice
        // with different events.
        SCOPED_TRACE(text(rawValue(c.hook)) + " " + c.event);
        EXPECT_EQ(AgentReaction::defaultVariant(c.hook, QString::fromUtf8(c.event)), QString::fromUtf8(c.variant));
    }
}

// Without a hook text the event decides the hook, and without a variant the default for that hook
// and event is filled in. For example, "finished" alone gives Hook::stop and then "success". The
// variant "default" stays in the text, yet the outcomes are read from the event: "panic" with
// "default" still gives panicDelete.
TEST(AgentReaction, AssemblesHookVariantsFromWhateverVocabularyTheSenderUses)
{
    using Text = std::optional<QString>;
    struct Case
    {
        const char* name;
        QString event;
        // Absent and empty are different inputs. With the event "finished", an absent hook gives
        // Hook::stop, but an empty one counts as given, matches nothing and falls back to
        // postToolUse.
        Text hook;
        Text variant;
        Hook expectedHook;
        // The variant text is kept as the sender wrote it, even where the enumeration uses another
        // word: "stuck" stays "stuck" while the stop variant becomes blocked.
        QString expectedVariant;
        // Both outcomes are checked in each row, including the one that does not belong to the
        // hook. A failed build therefore also expects Stop::idle.
        Post expectedPostTool;
        Stop expectedStop;
    };
    const Text none;
    // clang-format off
    const Case cases[] = {
        {"semantic event alone", "finished", none, none,
         Hook::stop, "success", Post::success, Stop::success},
        {"what the hook script sends", "PostToolUse", "PostToolUse", "buildFailed",
         Hook::postToolUse, "buildFailed", Post::buildFailed, Stop::idle},
        {"hook name is no stop variant", "Stop", none, none,
         Hook::stop, "idle", Post::genericFailure, Stop::idle},
        {"default variant defers to the event", "panic", none, "default",
         Hook::postToolUse, "default", Post::panicDelete, Stop::idle},
        {"default variant with a stop event", "stuck", none, "default",
         Hook::stop, "default", Post::genericFailure, Stop::blocked},
        {"semantic hook text", "whatever", "thinking", none,
         Hook::preToolUse, "start", Post::genericFailure, Stop::idle},
        {"hook text outranks the event", "finished", "PreCompact", none,
         Hook::preCompact, "start", Post::genericFailure, Stop::idle},
        {"given variant names the outcome", "Stop", "Stop", "stuck",
         Hook::stop, "stuck", Post::genericFailure, Stop::blocked},
        {"session start falls back in both variants", "SessionStart", "SessionStart", "startup",
         Hook::sessionStart, "startup", Post::genericFailure, Stop::idle},
        {"empty event", "", none, none,
         Hook::postToolUse, "genericFailure", Post::genericFailure, Stop::idle},
        {"empty hook text counts as given", "finished", "", none,
         Hook::postToolUse, "success", Post::success, Stop::success},
        {"empty variant counts as given", "finished", none, "",
         Hook::stop, "", Post::genericFailure, Stop::idle},
        {"lower-case hook name", "stop", "stop", none,
         Hook::postToolUse, "genericFailure", Post::genericFailure, Stop::idle},
        {"variant in another case", "Stop", none, "Default",
         Hook::stop, "Default", Post::genericFailure, Stop::idle},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Level, tool name and summary stay the same for all rows, so a failure can only come from
        // the three texts.
        const AgentReaction reaction = AgentReaction::assemble(c.event, c.hook, c.variant, 2, none, none);
        EXPECT_EQ(reaction.event, c.event);
        EXPECT_EQ(reaction.hook, c.expectedHook);
        EXPECT_EQ(reaction.variant, c.expectedVariant);
        EXPECT_EQ(reaction.postToolVariant, c.expectedPostTool);
        EXPECT_EQ(reaction.stopVariant, c.expectedStop);
    }
}

// Converting a double that does not fit into an int is undefined behaviour in C++, so the limits
// have to be applied while the level is still a double. 9.0e18 fits a 64-bit integer but not a
// 32-bit one, and -9.3e18 fits neither. NaN compares false with both limits and needs its own way
// to 1.
TEST(AgentReaction, LevelIsClampedToOneThroughThreeBeforeBecomingAnInteger)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        // An absent level means 1, the same as the lowest level.
        std::optional<double> level;
        int expected;
    };
    const Case cases[] = {
        {std::nullopt, 1},
        {0, 1},
        {-5, 1},
        {1, 1},
        {2, 2},
        {3, 3},
        {7, 3},
        {9.0e18, 3},
        {-9.3e18, 1},
        {1.0e300, 3},
        {infinity, 3},
        {-infinity, 1},
        {std::nan(""), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level ? std::to_string(*c.level) : "absent");
        EXPECT_EQ(
            AgentReaction::assemble("Stop", std::nullopt, std::nullopt, c.level, std::nullopt, std::nullopt).level,
            c.expected);
    }
}

// The leading space, the tab and the line feed must come through, so trimming or joining lines
// would fail here.
TEST(AgentReaction, ToolNameAndSummaryAreCopiedUnchanged)
{
    const AgentReaction withBoth = AgentReaction::assemble(
        "PostToolUse", "PostToolUse", "timeout", 2, QStringLiteral(" Bash\t"), QStringLiteral("npm test\ntimed out"));
    EXPECT_EQ(withBoth.toolName, QStringLiteral(" Bash\t"));
    EXPECT_EQ(withBoth.summary, QStringLiteral("npm test\ntimed out"));

    const AgentReaction emptyAndAbsent =
        AgentReaction::assemble("PostToolUse", std::nullopt, std::nullopt, 1, QString(), std::nullopt);
    // An empty tool name remains a present value, whereas an absent summary remains absent. This
    // has to be an ASSERT because the next line dereferences the optional.
    ASSERT_TRUE(emptyAndAbsent.toolName);
    EXPECT_TRUE(emptyAndAbsent.toolName->isEmpty());
    EXPECT_FALSE(emptyAndAbsent.summary);
}
