/*
 * Plays a failed voice pack import through real windows on an X server, from the dashboard to the
 * sheet to the alert above it. It follows the keyboard focus to the alert and back, and reads the
 * alert's pixels from the screen. The steps form one chain: each needs the windows and focus left
 * by the step before.
 */
#include "DashboardFixture.h"
#include "X11Display.h"
#include "app/DashboardWindow.h"
#include "ui/pages/BonklyControlsView.h"
#include "ui/pages/VoicePackImportSheet.h"
#include "ui/window/BonklyMainLayout.h"
#include "ui/window/ContentView.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

bool waitFor(const std::function<bool()>& condition, int milliseconds = 10000)
{
    return QTest::qWaitFor(condition, milliseconds);
}

// Pixels of the window as the X server shows it that are as dark as text: a window drawn black has none
// among its light ones, a window that was never drawn has no light ones either.
struct Grabbed
{
    int dark = 0;
    int light = 0;
};

Grabbed grabFromServer(const QWidget& window)
{
    // Asks the screen for the window's contents. A grab of the widget would paint it afresh and
    // show text even when the window on screen stayed black.
    const QImage image = window.screen()->grabWindow(window.winId()).toImage();
    Grabbed counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int lightness = QColor(image.pixel(x, y)).lightness();
            // Lightness 1 to 109 is dark and above 200 is light. Pure black, 0, is neither, so an
            // all-black window gives 0 and 0.
            counts.dark += lightness > 0 && lightness < 110;
            counts.light += lightness > 200;
        }
    }
    return counts;
}

} // namespace

TEST(ImportAlert, OverTheSheetDrawsAtOnceTakesTheFocusAndHandsItBack)
{
    SKIP_WITHOUT_X11_DESKTOP();
    DashboardFixture fixture(
        [](IniUserDefaults& defaults) { defaults.setBool(QStringLiteral("onboardingComplete"), true); });
    DashboardWindow window(fixture.context());
    window.show();
    window.raise();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    BonklyMainLayout& layout = *window.contentView()->mainLayout();
    layout.selectTab(AppTab::audio);
    BonklyControlsView& view = *layout.controlsView();
    // Not audio, so the import fails.
    view.setPendingImportURLs({QUrl::fromLocalFile(fixture.home().writeFile("notes/read me.txt", "words"))});
    // Files and name are set before the sheet is presented, so it opens with an import ready to be
    // added.
    view.setImportPackName(QStringLiteral("Notes"));
    view.setIsImportSheetPresented(true);
    VoicePackImportSheet* sheet = view.importSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet)) << "the sheet takes the focus";

    QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
    // The alert must exist as soon as the click returns, with no waiting in between.
    QMessageBox* alert = view.importAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Couldn’t Import Voice Pack"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    EXPECT_TRUE(QTest::qWaitForWindowActive(alert));
    // The focus sits on a widget inside the alert, not on the alert itself, hence the ancestor
    // test.
    EXPECT_TRUE(waitFor([&] { return alert->isAncestorOf(QApplication::focusWidget()); }, 2000))
        << "the alert takes the keyboard";
    // Drawn without being moved: the text's dark pixels on the light background, as the server shows it.
    Grabbed grabbed;
    // Polled, as the window may reach the screen a little later. The counts live outside the
    // lambda so that a failure prints those of the last try.
    EXPECT_TRUE(waitFor([&] {
        grabbed = grabFromServer(*alert);
        return grabbed.dark > 50 && grabbed.light > grabbed.dark;
    })) << "dark "
        << grabbed.dark << ", light " << grabbed.light;

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return view.importAlert() == nullptr; })) << "OK closes the alert";
    // Closing the alert has to clear the message as well.
    EXPECT_FALSE(view.importErrorMessage());
    EXPECT_TRUE(waitFor([&] { return sheet->isAncestorOf(QApplication::focusWidget()); }, 2000))
        << "the sheet has the keyboard again";

    // Sent to the focused widget, so it reaches the sheet only because the focus came back to it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !view.isImportSheetPresented(); })) << "Escape cancels the sheet";
}
