#pragma once

#include <QWidget>

// The logo in the dashboard header: 60 × 60, rounded (radius 8) and outlined with the card border.
class LogoView final : public QWidget
{
    Q_OBJECT

public:
    explicit LogoView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
