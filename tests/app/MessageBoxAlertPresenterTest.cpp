/*
 * Shows a real message box and inspects it from inside its own modal loop. A timer callback copies
 * what the box displays and clicks its first button, and the checks run once showAlert has
 * returned.
 */
#include "app/MessageBoxAlertPresenter.h"

#include "support/QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

TEST(MessageBoxAlertPresenter, ShowsTitleAndMessageWithOneOkButtonUntilDismissed)
{
    QString text;
    QString informativeText;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Queued before showAlert, which blocks until the box is dismissed; the zero delay lets the
    // callback run as soon as the modal loop turns.
    QTimer::singleShot(0, [&] {
        auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(alert, nullptr);
        text = alert->text();
        informativeText = alert->informativeText();
        icon = alert->icon();
        for (QAbstractButton* button : alert->buttons())
            buttons << button->text();
        alert->buttons().value(0)->click();
    });

    MessageBoxAlertPresenter().showAlert(QStringLiteral("Codex Hook Removed"), QStringLiteral("Restart Codex."));

    EXPECT_EQ(text, QStringLiteral("Codex Hook Removed"));
    EXPECT_EQ(informativeText, QStringLiteral("Restart Codex."));
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
}
