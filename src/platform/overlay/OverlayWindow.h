#pragma once

#include <QWidget>

// The window behind every overlay: frameless, above all other windows on every workspace, passing
// clicks to the windows beneath, never taking focus or activation.
class OverlayWindow : public QWidget
{
public:
    explicit OverlayWindow(const QRect& screenGeometry);
    ~OverlayWindow() override;
};
