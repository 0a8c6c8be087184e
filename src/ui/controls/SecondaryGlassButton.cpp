/*
 * Fixes one Look, its colours taken from Theme, and leaves drawing and behaviour to GlassButton.
 */
#include "ui/controls/SecondaryGlassButton.h"

#include "ui/controls/Theme.h"

SecondaryGlassButton::SecondaryGlassButton(const QString& title, const std::optional<QString>& icon, QWidget* parent)
    : GlassButton(
          title, icon, Look{5, 11, 12, Theme::textPrimary(), 8, Theme::controlFill(), Theme::cardBorder(), 0.6}, parent)
{}
