#pragma once

#include <QWidget>

// A hairline across the full width in the palette's divider colour (0.8 high). Main thread.
class Divider final : public QWidget
{
    Q_OBJECT

public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
