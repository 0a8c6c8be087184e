#pragma once

#include "ui/controls/GlassButton.h"

// The outlined secondary button: the primary button's shape in grey with a thin border and dark content.
class SecondaryGlassButton final : public GlassButton
{
    Q_OBJECT

public:
    SecondaryGlassButton(const QString& title, const std::optional<QString>& icon, QWidget* parent = nullptr);
};
