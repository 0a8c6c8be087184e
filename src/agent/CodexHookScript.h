#pragma once

#include <QByteArray>

// The hook script the agent runs at each hook event: a zsh wrapper around a Python program that classifies
// the event and posts it to the reaction server. Kept as a resource with a placeholder for the port.
class CodexHookScript
{
public:
    static QByteArray text(quint16 port);
};
