#pragma once

#include <QWidget>

class QVBoxLayout;

// A white card with a thin grey border that stacks its rows (leading, 14 apart, 18 padding) and takes the
// full width offered. Main thread.
class GlassCard : public QWidget
{
    Q_OBJECT

public:
    explicit GlassCard(QWidget* parent = nullptr);

    void addRow(QWidget* row);
    // A hairline between two rows.
    void addDivider();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
};
