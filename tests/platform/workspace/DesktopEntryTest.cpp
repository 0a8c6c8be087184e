/*
 * Feeds desktop entry texts to the parser and compares the resulting command line and working
 * directory. The first test varies only the Exec value inside a fixed entry; the second varies the
 * entry around it. A text that describes no runnable application must give no entry at all.
 */
#include "platform/workspace/DesktopEntry.h"

#include <gtest/gtest.h>

TEST(DesktopEntry, ExecSplitsByTheDesktopEntryQuotingRules)
{
    struct Case
    {
        const char* name;
        QString exec;
        QStringList arguments; // empty: no entry
        QString icon = "editor-icon";
    };
    const QString path = "/apps/editor.desktop";
    // String escapes are resolved before the words are split: a\sb becomes two words, but "c\sd"
    // stays one because of its quotes. Field codes come after that. %U alone disappears, --file=%f
    // keeps its --file= part, and %i becomes two arguments, or none when the icon is empty. "%U"
    // as the whole line leaves no command, so there is no entry.
    const Case cases[] = {
        {"plain words", "editor --new-window", {"editor", "--new-window"}},
        {"runs of spaces", "  editor   -a  ", {"editor", "-a"}},
        {"quoted with spaces",
         R"("/opt/My Editor/bin/editor" "two words")",
         {"/opt/My Editor/bin/editor", "two words"}},
        {"escapes inside quotes", R"(sh -c "echo \"\$HOME\" \`x\`")", {"sh", "-c", "echo \"$HOME\" `x`"}},
        {"shell characters stay literal", "editor ;rm|x &", {"editor", ";rm|x", "&"}},
        {"string escape of a space", R"(editor a\sb "c\sd")", {"editor", "a", "b", "c d"}},
        {"file codes vanish", "editor %U --file=%f %F %u", {"editor", "--file="}},
        {"name, path and percent", "editor %c %k 100%%", {"editor", "Editor", path, "100%"}},
        {"icon code", "editor %i", {"editor", "--icon", "editor-icon"}},
        {"icon code with an empty icon", "editor %i --new", {"editor", "--new"}, ""},
        {"empty quoted argument kept", R"(editor "")", {"editor", ""}},
        {"unterminated quote", R"(editor "open)", {}},
        {"no command", "%U", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The action group at the end has its own Exec, which would replace the tested one if the
        // parser read past the main group.
        const QString contents = "[Desktop Entry]\nType=Application\nName=Editor\nIcon=" + c.icon + "\nExec=" + c.exec +
                                 "\n[Desktop Action other]\nExec=other\n";
        const std::optional<DesktopEntry> entry = DesktopEntry::parse(contents, path);
        if (c.arguments.isEmpty()) {
            EXPECT_FALSE(entry);
            continue;
        }
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->arguments, c.arguments);
    }
}

TEST(DesktopEntry, OnlyTheMainGroupOfAnApplicationCounts)
{
    struct Case
    {
        const char* name;
        QString contents;
        // No value means that parsing must fail.
        std::optional<QStringList> arguments;
        QString workingDirectory;
    };
    // Exec[de] does not stand in for Exec, so that row has no command and yields no entry.
    const Case cases[] = {
        {"path and comments",
         "# c\n[Desktop Entry]\nType=Application\nExec=run\nPath=/srv/app\n",
         QStringList{"run"},
         "/srv/app"},
        {"action group ignored",
         "[Desktop Action x]\nExec=other\n[Desktop Entry]\nType=Application\nExec=run\n",
         QStringList{"run"},
         ""},
        {"localized key is another key", "[Desktop Entry]\nType=Application\nExec[de]=fremd\n", std::nullopt, ""},
        {"a link is not an application", "[Desktop Entry]\nType=Link\nExec=run\n", std::nullopt, ""},
        {"no type", "[Desktop Entry]\nExec=run\n", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DesktopEntry> entry = DesktopEntry::parse(c.contents, "/x.desktop");
        // Stops here on a mismatch, so that both optionals hold a value when they are dereferenced
        // below.
        ASSERT_EQ(entry.has_value(), c.arguments.has_value());
        if (!entry)
            continue;
        EXPECT_EQ(entry->arguments, *c.arguments);
        EXPECT_EQ(entry->workingDirectory, c.workingDirectory);
    }
}
