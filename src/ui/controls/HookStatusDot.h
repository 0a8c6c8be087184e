#pragma once

#include <QColor>
#include <QWidget>

// The filled 6 × 6 circle beside the Codex hook's status. Main thread.
class HookStatusDot final : public QWidget
{
    Q_OBJECT

public:
    explicit HookStatusDot(QWidget* parent = nullptr);

    QColor colour() const { return m_colour; }
    void setColour(const QColor& colour);

    QSize sizeHint() const override { return {6, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};
