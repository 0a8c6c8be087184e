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
    // no other begin marker between, together with the one line break before it: the exact inverse of
    // adding a line break and the block to the end of the user's text, so the user's bytes come back as
    // they were. Tables the agent wrote inside a block (its [hooks.state."..."] records) stay in its place.
    static QString withoutManagedBlocks(const QString& text, const QString& lineBreak);
};
