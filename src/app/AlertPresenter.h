#pragma once

#include <QString>

// Shows the program's alerts; behind an interface so the callers' outcomes can be checked without a modal
// loop. Main thread.
class AlertPresenter
{
public:
    virtual ~AlertPresenter() = default;

    // Shows `title` over `message` with one "OK" button, and returns once the user has dismissed it.
    virtual void showAlert(const QString& title, const QString& message) = 0;
};
