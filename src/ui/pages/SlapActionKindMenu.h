#pragma once

#include "engine/settings/SlapActionKind.h"
#include "ui/controls/DropdownPill.h"

// The kind menu of a rule editor: a pill with the current kind's title that opens a menu of the five kinds.
// "Close All Apps" is drawn red on a pale red fill, as a warning. Main thread.
class SlapActionKindMenu final : public DropdownPill
{
    Q_OBJECT

public:
    explicit SlapActionKindMenu(QWidget* parent = nullptr);

    SlapActionKind kind() const { return m_kind; }
    void setKind(SlapActionKind kind);

signals:
    void kindChosen(SlapActionKind kind);

private:
    SlapActionKind m_kind = SlapActionKind::none;
};
