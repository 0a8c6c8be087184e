/*
 * Constructs the page around a borrowed controls view, which must outlive it.
 */
#include "ui/EffectsPage.h"

#include "ui/BonklyControlsView.h"

EffectsPage::EffectsPage(BonklyControlsView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{}
