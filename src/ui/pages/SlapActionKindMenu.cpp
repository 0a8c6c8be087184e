/*
 * Turns a picked menu row into a SlapActionKind and back, relying on the rows standing in allCases
 * order. A pick only emits kindChosen; the kind held here changes through setKind, which also
 * renews title, tone and accessible name.
 */
#include "ui/pages/SlapActionKindMenu.h"

#include "ui/controls/Theme.h"
#include "ui/pages/SlapActionKindTexts.h"

#include <algorithm>

SlapActionKindMenu::SlapActionKindMenu(QWidget* parent)
    : DropdownPill(parent)
{
    QStringList titles;
    for (const SlapActionKind kind : allCases<SlapActionKind>)
        titles.append(title(kind));
    setTitles(titles);
    setKind(SlapActionKind::none);
    connect(this, &DropdownPill::chosen, this, [this](int row) { emit kindChosen(allCases<SlapActionKind>[row]); });
}

void SlapActionKindMenu::setKind(SlapActionKind kind)
{
    m_kind = kind;
    // The iterator distance is the row: a kind that stands third in allCases selects row 2.
    const auto found = std::find(allCases<SlapActionKind>.begin(), allCases<SlapActionKind>.end(), kind);
    setSelection(title(kind), int(found - allCases<SlapActionKind>.begin()));
    setAccessibleName(title(kind));
    setTone(kind == SlapActionKind::closeAllAppsDangerous
                ? Tone{Theme::dangerFill(), Theme::dangerRed(), Theme::dangerRed()}
                : plainTone());
}
