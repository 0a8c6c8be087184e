/*
 * Tests the application dialog on a fixed list, then DesktopApplicationChooser, which runs that
 * dialog modally over the entries found in the session's folders. The direct tests show the dialog
 * without a modal loop and send it clicks and keys. The modal test blocks inside
 * chooseApplication(), so it has to queue its user actions with whenChooserOpens() beforehand.
 * Both ways end in a path when accepted and in no value when cancelled.
 */
#include "app/ApplicationChooserDialog.h"

#include "app/DesktopApplicationChooser.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The rows are already in name order. The second entry's icon file does not exist and the third
// has no icon, so listing them also covers missing icons.
const QList<DesktopApplication> applications{
    {"/apps/calculator.desktop", "Calculator", "accessories-calculator"},
    {"/apps/editor.desktop", "Text Editor", "/no/such/icon.png"},
    {"/apps/terminal.desktop", "Terminal", ""},
};

// Mouse events for an item view go to its viewport, and visualItemRect() is in viewport
// coordinates. The list must be shown and laid out first.
void clickItem(QListWidget* list, int row)
{
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

TEST(ApplicationChooserDialog, ListsTheApplicationsByNameUnderItsTitle)
{
    ApplicationChooserDialog dialog(applications);
    EXPECT_EQ(dialog.windowTitle(), "Choose Application");
    EXPECT_EQ(dialog.chooseButton()->text(), "Choose");
    ASSERT_EQ(dialog.list()->count(), 3);
    EXPECT_EQ(dialog.list()->item(1)->text(), "Text Editor");
    EXPECT_EQ(dialog.list()->item(1)->toolTip(), "/apps/editor.desktop");
}

TEST(ApplicationChooserDialog, ChooseGivesTheClickedEntry)
{
    ApplicationChooserDialog dialog(applications);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Nothing is selected at first, so there is no path to give and the button stays disabled
    // until a row is clicked.
    EXPECT_FALSE(dialog.chooseButton()->isEnabled());
    EXPECT_EQ(dialog.selectedPath(), std::nullopt);

    clickItem(dialog.list(), 2);
    ASSERT_TRUE(dialog.chooseButton()->isEnabled());
    QTest::mouseClick(dialog.chooseButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedPath(), "/apps/terminal.desktop");
}

TEST(ApplicationChooserDialog, DoubleClickChoosesAndEscapeCancels)
{
    {
        ApplicationChooserDialog dialog(applications);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QPoint centre = dialog.list()->visualItemRect(dialog.list()->item(0)).center();
        // A real double click: a click, then the second press that the platform reports as a double click.
        QTest::mouseClick(dialog.list()->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(dialog.list()->viewport(), Qt::LeftButton, {}, centre);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.selectedPath(), "/apps/calculator.desktop");
    }
    {
        ApplicationChooserDialog dialog(applications);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // A row is selected first, so the result below comes from Escape and not from an empty
        // selection.
        clickItem(dialog.list(), 1);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

TEST(ApplicationChooserDialog, TypingANameSelectsIt)
{
    ApplicationChooserDialog dialog(applications);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.list()->setFocus();
    // Keys typed in quick succession form one prefix, matched without regard to case. Both "Text
    // Editor" and "Terminal" begin with "te", and the earlier row wins.
    QTest::keyClicks(dialog.list(), "te");
    EXPECT_EQ(dialog.selectedPath(), "/apps/editor.desktop");
}

namespace {

// Acts on the modal chooser once its loop runs, as the user would; a failed step closes it, so the test
// ends rather than waiting in the modal loop.
void whenChooserOpens(const std::function<void(ApplicationChooserDialog&)>& act)
{
    // A zero timer fires only when an event loop runs, here the modal loop inside
    // chooseApplication(). It must therefore be queued before that call.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<ApplicationChooserDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
        // A failed ASSERT in act returns from act alone, so control still arrives here and can
        // close the dialog.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Gives null when no row has exactly this name, because value(0) on an empty list yields a default
// pointer.
QListWidgetItem* itemNamed(const ApplicationChooserDialog& dialog, const QString& name)
{
    const QList<QListWidgetItem*> items = dialog.list()->findItems(name, Qt::MatchExactly);
    return items.value(0);
}

} // namespace

TEST(DesktopApplicationChooser, RunsModallyOverTheSessionsApplications)
{
    TempHome home;
    // A user entry in the temporary HOME. Its path is what the chooser should return.
    const QString mine = home.writeFile(".local/share/applications/mine.desktop",
                                        "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine\n");
    const QByteArray savedDataDirs = qgetenv("XDG_DATA_DIRS");
    // The second source of entries. The folders are set before chooseApplication() runs, so the
    // list holds "System Editor" beside "Mine".
    qputenv("XDG_DATA_DIRS", BONKLY_TEST_FIXTURES "/workspace/data-dir");
    QWidget window;
    window.show();
    DesktopApplicationChooser chooser;

    whenChooserOpens([](ApplicationChooserDialog& dialog) {
        EXPECT_TRUE(dialog.isModal());
        EXPECT_NE(itemNamed(dialog, "System Editor"), nullptr);
        QListWidgetItem* item = itemNamed(dialog, "Mine");
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(dialog.list()->viewport(), Qt::LeftButton, {}, dialog.list()->visualItemRect(item).center());
        QTest::mouseClick(dialog.chooseButton(), Qt::LeftButton);
    });
    EXPECT_EQ(chooser.chooseApplication(&window), mine);

    // The same row is selected again but the dialog is cancelled, so the selection must not leak
    // into the answer.
    whenChooserOpens([](ApplicationChooserDialog& dialog) {
        QListWidgetItem* item = itemNamed(dialog, "Mine");
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(dialog.list()->viewport(), Qt::LeftButton, {}, dialog.list()->visualItemRect(item).center());
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(chooser.chooseApplication(&window), std::nullopt);
    qputenv("XDG_DATA_DIRS", savedDataDirs);
}
