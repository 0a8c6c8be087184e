#pragma once

#include <QString>

// Text edits of the agent's configuration around our marked hook block.
class ManagedBlockEditor
{
public:
    // Whether some line is exactly the table header [hooks], white space around it aside.
    static bool hasHooksTable(const QString& text);
    // The text with every marked block taken out, each from a begin marker to the nearest end marker with
    // no other begin marker between. Tables the agent wrote inside a block (its [hooks.state."..."]
    // records) stay. Only the blank lines where a block was are collapsed; the user's text is untouched.
    static QString withoutManagedBlocks(const QString& text);
};
