#pragma once

#include <QApplication>
#include <QWidget>
#include <vector>

// The application's visible top-level windows of type W, in creation order.
template <class W> std::vector<W*> visibleWindows()
{
    std::vector<W*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<W*>(widget); window && window->isVisible())
            windows.push_back(window);
    }
    return windows;
}
