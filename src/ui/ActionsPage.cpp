/*
 * Constructs the page around a borrowed controls view, which must outlive it.
 */
#include "ui/ActionsPage.h"

#include "ui/BonklyControlsView.h"

ActionsPage::ActionsPage(BonklyControlsView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{}
