#pragma once

#include <QStringList>

class QMenu;

// A menu as text, one line per row, so a test compares the whole menu at once:
// "[x] Enabled", "[ ] Launch at Login", "Open Bonkly  Ctrl+O", "(disabled) Effects", "---",
// "Voice Pack >" followed by its rows indented by two spaces, "<slider> Volume: 80% = 0.800".
QStringList menuSnapshot(const QMenu& menu);
