#pragma once

#include "engine/settings/SlapActionKind.h"

#include <QAbstractButton>
#include <QColor>

class QMenu;

// The kind menu of a rule editor: a pill with the current kind's title and a chevron that opens a menu of
// the five kinds. "Close All Apps" is drawn red on a pale red fill, as a warning. Main thread.
class SlapActionKindMenu final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SlapActionKindMenu(QWidget* parent = nullptr);

    SlapActionKind kind() const { return m_kind; }
    void setKind(SlapActionKind kind);
    QMenu* menu() const { return m_menu; }

    static QColor dangerRed();
    static QColor dangerFill();
    QColor labelColour() const;
    QColor chevronColour() const;
    QColor fillColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void kindChosen(SlapActionKind kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void openMenu();

    SlapActionKind m_kind = SlapActionKind::none;
    bool m_showsFocus = false;
    QMenu* m_menu;
};
