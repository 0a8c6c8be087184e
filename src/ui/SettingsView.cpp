/*
 * Fills itself edge to edge with the main layout widget, a child that Qt deletes with it.
 */
#include "ui/SettingsView.h"

#include "ui/BonklyMainLayout.h"

#include <QVBoxLayout>

SettingsView::SettingsView(DashboardContext& context, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BonklyMainLayout(context, this));
}
