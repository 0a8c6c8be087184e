/*
 * Puts a label and a pill in one row and passes titles, selection and choices between the owner
 * and the pill. It keeps no selection of its own: a choice is only reported, and the owner answers
 * with `setSelection`.
 */
#include "ui/controls/CustomDropdown.h"

#include "ui/controls/DropdownPill.h"
#include "ui/controls/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

CustomDropdown::CustomDropdown(const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_pill(new DropdownPill(this))
{
    QLabel* labelText = Theme::label(label, Theme::rowTitleFont(), Theme::textPrimary(), this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch gives the label all spare width, which holds the pill at the row's far end.
    row->addWidget(labelText, 1);
    row->addSpacing(16);
    row->addWidget(m_pill, 0, Qt::AlignVCenter);
    m_pill->setAccessibleName(label);
    connect(m_pill, &DropdownPill::chosen, this, &CustomDropdown::optionChosen);
}

void CustomDropdown::setTitles(const QStringList& titles)
{
    m_pill->setTitles(titles);
}

void CustomDropdown::setSelection(const QString& title, int row)
{
    m_pill->setSelection(title, row);
}

QString CustomDropdown::selectedTitle() const
{
    return m_pill->selectedTitle();
}
