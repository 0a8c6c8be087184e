#pragma once

#include <QString>
#include <optional>

// What the agent's TOML reader would make of a configuration text. The installer still edits the file as
// text; this only decides whether an edit is safe.
class CodexConfigToml
{
public:
    struct Reading
    {
        // Why the text is not TOML (with line and column); nothing when it parses.
        std::optional<QString> error;
        // Whether anything but the agent's own trust records is defined under `hooks`, in any spelling.
        bool hasUserHooks = false;
    };

    static Reading read(const QString& text);
};
