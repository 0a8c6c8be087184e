#pragma once

#include "ui/pages/AppTab.h"

#include <QList>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

class TabButton;

// The five tab buttons sharing the bar's width on a grey rounded bar, with the white selected background
// that slides to the tab chosen. Main thread.
class TabBar final : public QWidget
{
    Q_OBJECT

public:
    explicit TabBar(QWidget* parent = nullptr);

    TabButton* button(AppTab tab) const;
    void setSelectedTab(AppTab tab, bool animated);
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }

signals:
    void tabClicked(AppTab tab);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF selectionTarget() const;

    QList<TabButton*> m_buttons;
    AppTab m_selected = AppTab::general;
    QRectF m_selection;
    QVariantAnimation m_animation;
};
