#pragma once

#include "app/AlertPresenter.h"

// The alerts as modal informational message boxes; showing one blocks until it is dismissed. Main thread.
class MessageBoxAlertPresenter final : public AlertPresenter
{
public:
    void showAlert(const QString& title, const QString& message) override;
};
