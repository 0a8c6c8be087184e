#pragma once

#include <QString>
#include <QStringView>

// Text edits of the agent's configuration around our marked hook block.
class ManagedBlockEditor
{
public:
    static constexpr QStringView beginMarker = u"# BEGIN BONKLY CODEX REACTIONS";
    static constexpr QStringView endMarker = u"# END BONKLY CODEX REACTIONS";

    // The line break the text uses: CRLF when its first line ends so, else a line feed.
    static QString lineBreakOf(const QString& text);
    // The text with every marked block taken out, each from a begin marker to the nearest end marker with
    // no other begin marker between, with at most one line break on either side; each block leaves one
    // `lineBreak`. Tables the agent wrote inside a block (its [hooks.state."..."] records) stay. Only the
    // blank lines where a block was are collapsed (three breaks in a row become two); the user's text is
    // untouched.
    static QString withoutManagedBlocks(const QString& text, const QString& lineBreak);
};
