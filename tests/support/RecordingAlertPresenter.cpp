/*
 * Appends each alert to the caller's list, or to the presenter's own when given null.
 */
#include "support/RecordingAlertPresenter.h"

RecordingAlertPresenter::RecordingAlertPresenter(std::vector<Alert>* alerts)
    : m_alerts(alerts ? *alerts : m_own)
{}

void RecordingAlertPresenter::showAlert(const QString& title, const QString& message)
{
    m_alerts.push_back({title, message});
}
