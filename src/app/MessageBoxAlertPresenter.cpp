/*
 * Shows the title as window title and main text, with the message below it.
 */
#include "app/MessageBoxAlertPresenter.h"

#include <QMessageBox>

void MessageBoxAlertPresenter::showAlert(const QString& title, const QString& message)
{
    QMessageBox alert(QMessageBox::Information, title, title, QMessageBox::Ok);
    alert.setInformativeText(message);
    alert.exec();
}
