/*
 * Constructs the page around a borrowed controls view, which must outlive it.
 */
#include "ui/CodexPage.h"

#include "ui/BonklyControlsView.h"

CodexPage::CodexPage(BonklyControlsView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{}
