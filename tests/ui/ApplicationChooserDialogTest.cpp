#include "ui/ApplicationChooserDialog.h"

#include "support/QtPrinters.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QList<DesktopApplication> applications{
    {"/apps/calculator.desktop", "Calculator", "accessories-calculator"},
    {"/apps/editor.desktop", "Text Editor", "/no/such/icon.png"},
    {"/apps/terminal.desktop", "Terminal", ""},
};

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
    QTest::keyClicks(dialog.list(), "te");
    EXPECT_EQ(dialog.selectedPath(), "/apps/editor.desktop");
}
