/*
 * Constructs the dialog around a borrowed controls view, which must outlive it.
 */
#include "ui/VoicePackImportSheet.h"

#include "ui/BonklyControlsView.h"

VoicePackImportSheet::VoicePackImportSheet(BonklyControlsView& view, QWidget* parent)
    : QDialog(parent)
    , m_view(view)
{}
