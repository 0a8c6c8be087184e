#pragma once

#include <QString>

class CustomToggle;
class QWidget;

// The toggle below `root` whose title is `title`; null when there is none.
CustomToggle* toggleTitled(const QWidget& root, const QString& title);
