#pragma once

#include "ui/pages/AppTab.h"

#include <QAbstractButton>

// One tab of the tab bar: its symbol above its title (and the "Beta" badge on Codex). The whole padded
// rectangle is the click target. The bar draws the selected background. Main thread.
class TabButton final : public QAbstractButton
{
    Q_OBJECT

public:
    TabButton(AppTab tab, QWidget* parent = nullptr);

    AppTab tab() const { return m_tab; }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    bool hasBetaBadge() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppTab m_tab;
    bool m_isSelected = false;
};
