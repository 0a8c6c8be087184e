#pragma once

#include <QWidget>

class SettingsStore;

// "Active" in green on pale green while the program is enabled, "Paused" in grey otherwise; follows the
// setting whoever changes it. Main thread.
class StatusPill final : public QWidget
{
    Q_OBJECT

public:
    explicit StatusPill(SettingsStore& settings, QWidget* parent = nullptr);

    QString text() const;
    QColor textColour() const;
    QColor fillColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsStore& m_settings;
};
