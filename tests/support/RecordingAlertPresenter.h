#pragma once

#include "app/AlertPresenter.h"

#include <QString>
#include <vector>

// Keeps the alerts instead of showing them, so a test sees them without a modal loop.
class RecordingAlertPresenter final : public AlertPresenter
{
public:
    struct Alert
    {
        QString title;
        QString message;
        bool operator==(const Alert&) const = default;
    };

    // Records into `alerts`, which outlives the presenter; without it the alerts are kept and dropped.
    explicit RecordingAlertPresenter(std::vector<Alert>* alerts = nullptr);

    void showAlert(const QString& title, const QString& message) override;

private:
    std::vector<Alert> m_own;
    std::vector<Alert>& m_alerts;
};
