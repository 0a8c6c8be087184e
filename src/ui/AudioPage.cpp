/*
 * Constructs the page around a borrowed controls view, which must outlive it.
 */
#include "ui/AudioPage.h"

#include "ui/BonklyControlsView.h"

AudioPage::AudioPage(BonklyControlsView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{}
