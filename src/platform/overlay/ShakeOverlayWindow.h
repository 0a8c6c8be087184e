#pragma once

#include "platform/overlay/OverlayWindow.h"
#include "platform/overlay/ShakeOverlay.h"

#include <QPixmap>
#include <QPointF>

// One screen's photograph over that screen, drawn at an offset while the window stays in place.
class ShakeOverlayWindow final : public OverlayWindow, public ShakeOverlay
{
public:
    ShakeOverlayWindow(const QRect& screenGeometry, QPixmap photograph);

    void setImageOffset(double dx, double dy) override;

    // Where the photograph's top-left corner is drawn, in window coordinates (y grows downwards).
    QPointF imageOffset() const { return m_imageOffset; }
    const QPixmap& photograph() const { return m_photograph; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_photograph;
    QPointF m_imageOffset;
};
