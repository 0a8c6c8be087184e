#pragma once

#include "platform/overlay/FlashPanel.h"
#include "platform/overlay/OverlayWindow.h"

#include <QVariantAnimation>

// A white, translucent panel over one screen that fades itself out.
class FlashPanelWindow final : public OverlayWindow, public FlashPanel
{
public:
    FlashPanelWindow(const QRect& screenGeometry, double alpha);

    void fadeOut(double seconds) override;

    // The whiteness now painted: the starting alpha times the fade's progress left.
    double paintedAlpha() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_alpha;
    QVariantAnimation m_fade;
};
