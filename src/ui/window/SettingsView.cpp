/*
 * Fills itself with a BonklyMainLayout through a layout without margins, passing the context
 * straight on.
 */
#include "ui/window/SettingsView.h"

#include "ui/window/BonklyMainLayout.h"

#include <QVBoxLayout>

SettingsView::SettingsView(DashboardContext& context, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BonklyMainLayout(context, this));
}
