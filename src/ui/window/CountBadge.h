#pragma once

#include <QWidget>

class DigitsLabel;
class SettingsStore;

// The header's slap counter: a raised hand and the count in steady-width digits on a grey pill. Main
// thread.
class CountBadge final : public QWidget
{
    Q_OBJECT

public:
    explicit CountBadge(SettingsStore& settings, QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showCount();

    SettingsStore& m_settings;
    DigitsLabel* m_digits;
};
