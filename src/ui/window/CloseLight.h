#pragma once

#include <QAbstractButton>

// The red window light: a button named "Close" that shows the cross while its group is hovered.
class CloseLight final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CloseLight(QWidget* parent = nullptr);

    void setShowsCross(bool showsCross);
    bool showsCross() const { return m_showsCross; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_showsCross = false;
};
