/*
 * Tests the main layout as a whole, from the tab titles to the window lights, the alerts and the
 * overlaid scroll indicator. Apart from the title test, each test shows a layout of its own, acts
 * on it by mouse, key, setter or settings store, and checks the widgets it reaches through the
 * layout. Most results must be there as soon as the action returns. Waiting is kept for the
 * indicator's fade and for layout work after a tab change.
 */
#include "DashboardFixture.h"
#include "ui/controls/ScrollIndicator.h"
#include "ui/controls/Theme.h"
#include "ui/pages/BonklyControlsView.h"
#include "ui/window/BonklyMainLayout.h"
#include "ui/window/CloseLight.h"
#include "ui/window/CountBadge.h"
#include "ui/window/StatusPill.h"
#include "ui/window/TabBar.h"
#include "ui/window/TabButton.h"
#include "ui/window/WindowLights.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct ShownLayout
{
    ShownLayout()
        : layout(fixture.context())
    {
        layout.show();
        layout.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&layout));
    }

    // Comes before the layout, which is built from its context and must be destroyed first.
    DashboardFixture fixture;
    BonklyMainLayout layout;
};

// Runs the event loop until the condition holds or the time is up. The condition is tested once
// more at the end, so a change made by the last batch of events still counts.
bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Long enough for the indicator to rest and fade, with room for a loaded machine.
constexpr int fadedMs = ScrollIndicator::restMs + ScrollIndicator::fadeMs + 3000;

} // namespace

TEST(AppTab, RawValuesAreExactTitles)
{
    EXPECT_EQ(appTabFromRawValue(QStringLiteral("Codex")), AppTab::codex);
    // The match is exact: another case, a leading space, the badge's word or no text at all gives
    // no tab.
    for (const char* other : {"codex", " Codex", "Beta", ""})
        EXPECT_EQ(appTabFromRawValue(QString::fromLatin1(other)), std::nullopt) << other;
    QStringList titles;
    for (const AppTab tab : allCases<AppTab>)
        titles.append(rawValue(tab));
    // Pins the order of the tabs as well as their titles.
    EXPECT_EQ(titles, (QStringList{"General", "Effects", "Actions", "Audio", "Codex"}));
}

TEST(BonklyMainLayout, StartsOnGeneralAndAClickAnywhereInATabSelectsIt)
{
    ShownLayout shown;
    BonklyMainLayout& layout = shown.layout;
    EXPECT_EQ(layout.activeTab(), AppTab::general);
    EXPECT_EQ(layout.controlsView()->headingText(), QStringLiteral("General"));
    for (const AppTab tab : allCases<AppTab>) {
        TabButton* button = layout.tabBar()->button(tab);
        EXPECT_EQ(button->hasBetaBadge(), tab == AppTab::codex);
        // One pixel inside two opposite corners: in a button of 100 by 40 these are (1, 1) and
        // (98, 38). Both must select the tab, so the whole rectangle has to take clicks and not
        // just the label.
        for (const QPoint corner : {QPoint(1, 1), QPoint(button->width() - 2, button->height() - 2)}) {
            // Moves to a different tab first, so the click has something to change. General itself
            // starts from Codex.
            layout.selectTab(tab == AppTab::general ? AppTab::codex : AppTab::general);
            QTest::mouseClick(button, Qt::LeftButton, {}, corner);
            EXPECT_EQ(layout.activeTab(), tab);
            EXPECT_TRUE(button->isSelected());
            EXPECT_EQ(layout.controlsView()->headingText(), rawValue(tab));
        }
    }
    // The loop ends on Codex, so the next click hits the tab that is already selected. It must
    // keep the same page object and leave it visible.
    QWidget* page = layout.controlsView()->page(AppTab::codex);
    QTest::mouseClick(layout.tabBar()->button(AppTab::codex), Qt::LeftButton);
    EXPECT_EQ(layout.controlsView()->page(AppTab::codex), page);
    EXPECT_TRUE(page->isVisible());
}

TEST(BonklyMainLayout, ThePillAndTheCounterFollowTheSettingsFromOutside)
{
    ShownLayout shown;
    SettingsStore& settings = shown.fixture.settings();
    StatusPill* pill = shown.layout.statusPill();
    // Off first and then on, so that "Active" is seen as the result of a change and not as the
    // starting state.
    settings.setIsEnabled(false);
    EXPECT_EQ(pill->text(), QStringLiteral("Paused"));
    EXPECT_EQ(pill->textColour(), Theme::textSecondary());
    EXPECT_EQ(pill->fillColour(), Theme::controlFill());
    settings.setIsEnabled(true);
    EXPECT_EQ(pill->text(), QStringLiteral("Active"));
    EXPECT_EQ(pill->textColour(), QColor::fromRgbF(0.13f, 0.56f, 0.32f));

    CountBadge* badge = shown.layout.countBadge();
    EXPECT_EQ(badge->text(), QStringLiteral("0"));
    settings.setTotalSlapCount(1234567);
    // The badge shows all digits, without the short forms of the tray icon.
    EXPECT_EQ(badge->text(), QStringLiteral("1234567"));
    const int wide = badge->sizeHint().width();
    settings.setTotalSlapCount(1111111);
    // Both numbers have seven digits, but in many fonts a 1 is narrower than the rest. Equal
    // widths mean the badge keeps its size while counting.
    EXPECT_EQ(badge->sizeHint().width(), wide);
}

TEST(BonklyMainLayout, EachLightShowsTheCrossAndLeavingTheGroupHidesIt)
{
    ShownLayout shown;
    WindowLights* lights = shown.layout.windowLights();
    // An unchecked cast: it relies on the close button being a CloseLight, the type that has
    // showsCross().
    auto* close = static_cast<CloseLight*>(lights->closeButton());
    // Hovering any of the three lights must show the cross on the close light, so the same widget
    // is checked in every round.
    for (int light = 0; light < 3; ++light) {
        SCOPED_TRACE(light);
        QTest::mouseMove(lights, lights->lightRect(light).center().toPoint());
        EXPECT_TRUE(shown.layout.isHoveringTrafficLights());
        EXPECT_TRUE(close->showsCross());
        // Leaves the group for a point elsewhere in the layout, which also lets the next round
        // start with the cross hidden.
        QTest::mouseMove(&shown.layout, QPoint(320, 400));
        EXPECT_FALSE(shown.layout.isHoveringTrafficLights());
        EXPECT_FALSE(close->showsCross());
    }
    // The gap between two lights belongs to the group.
    QTest::mouseMove(lights, QPoint(int(lights->lightRect(1).right()) + 3, 6));
    EXPECT_TRUE(close->showsCross());
}

TEST(BonklyMainLayout, TheRedLightClosesTheActiveWindowAndTheOthersDoNothing)
{
    ShownLayout shown;
    // A second window that must still be visible at the end, to show that the red light closes
    // just its own.
    QWidget other;
    other.show();
    // Showing the other window may have activated it, so the layout is made the active one again.
    QApplication::setActiveWindow(&shown.layout);
    WindowLights* lights = shown.layout.windowLights();
    QTest::mouseClick(lights, Qt::LeftButton, {}, lights->lightRect(1).center().toPoint());
    QTest::mouseClick(lights, Qt::LeftButton, {}, lights->lightRect(2).center().toPoint());
    // Checked before the red light is clicked, so that a window closed by one of the other two
    // isn't missed.
    EXPECT_TRUE(shown.layout.isVisible());
    EXPECT_EQ(lights->closeButton()->accessibleName(), QStringLiteral("Close"));
    QTest::mouseClick(lights->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(shown.layout.isVisible());
    EXPECT_TRUE(other.isVisible());
}

TEST(BonklyControlsView, AMessageOpensItsAlertAndDismissingItClearsTheMessage)
{
    ShownLayout shown;
    BonklyControlsView* view = shown.layout.controlsView();
    // A message without text is still a message, unlike std::nullopt, and must open the alert.
    view->setImportErrorMessage(QString());
    QMessageBox* alert = view->importAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->text(), QStringLiteral("Couldn’t Import Voice Pack"));
    EXPECT_EQ(alert->informativeText(), QString());
    QTest::keyClick(alert, Qt::Key_Escape);
    EXPECT_EQ(view->importErrorMessage(), std::nullopt);

    // The second round repeats the same text, so dismissing has to leave the view ready to open
    // the alert again.
    for (int round = 0; round < 2; ++round) {
        view->setCodexMessage(QStringLiteral("Hook installed."));
        ASSERT_NE(view->codexAlert(), nullptr);
        EXPECT_EQ(view->codexAlert()->text(), QStringLiteral("Codex Reactions"));
        EXPECT_EQ(view->codexAlert()->informativeText(), QStringLiteral("Hook installed."));
        QAbstractButton* ok = view->codexAlert()->buttons().value(0);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(view->codexMessage(), std::nullopt);
    }
}

TEST(BonklyControlsView, ViewLocalValuesSurviveTabChanges)
{
    ShownLayout shown;
    BonklyControlsView* view = shown.layout.controlsView();
    view->setImportPackName(QStringLiteral("Mine"));
    view->setPendingImportURLs({QUrl::fromLocalFile(QStringLiteral("/tmp/a.wav"))});
    shown.layout.selectTab(AppTab::audio);
    shown.layout.selectTab(AppTab::general);
    EXPECT_EQ(view->importPackName(), QStringLiteral("Mine"));
    // Both values belong to the view and not to a tab's page, so going to Audio and back must not
    // drop them.
    EXPECT_EQ(view->pendingImportURLs().size(), 1);
}

TEST(BonklyControlsView, TheImportSheetIsShownWhilePresentedAndEscapeEndsIt)
{
    ShownLayout shown;
    BonklyControlsView* view = shown.layout.controlsView();
    view->setIsImportSheetPresented(true);
    // A QPointer turns null when the sheet is deleted. The later checks therefore accept a sheet
    // that was hidden as well as one that was destroyed.
    QPointer<VoicePackImportSheet> sheet = view->importSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(view->isImportSheetPresented());
    EXPECT_FALSE(sheet && sheet->isVisible());

    // The same again, ended by the setter instead of by Escape. The sheet is fetched anew, since
    // the first one may be gone.
    view->setIsImportSheetPresented(true);
    sheet = view->importSheet();
    ASSERT_NE(sheet, nullptr);
    view->setIsImportSheetPresented(false);
    EXPECT_FALSE(sheet && sheet->isVisible());
}

TEST(BonklyMainLayout, TheScrollIndicatorShowsWhileThePageScrollsOrIsHoveredAndFadesAtRest)
{
    ShownLayout shown;
    QScrollArea* area = shown.layout.pageArea();
    ScrollIndicator* indicator = shown.layout.scrollIndicator();
    ASSERT_NE(indicator, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the General page must be taller than the window";
    // Keeps the pointer off the page, because hovering the page would show the indicator too.
    QTest::mouseMove(&shown.layout, QPoint(320, 40));
    EXPECT_FALSE(indicator->isVisible());
    // Remembered to show that the indicator lies over the page: neither the page nor the viewport
    // may get narrower when it appears.
    const int pageWidth = area->widget()->width();
    EXPECT_EQ(pageWidth, BonklyMainLayout::cardWidth);

    bar->setValue(bar->maximum() / 2);
    EXPECT_TRUE(indicator->isVisible());
    // Full strength at once, with no fading in.
    EXPECT_DOUBLE_EQ(indicator->opacity(), 1.0);
    EXPECT_EQ(area->widget()->width(), pageWidth);
    EXPECT_EQ(area->viewport()->width(), pageWidth);
    // Laid over the page's right edge, inside the card.
    EXPECT_EQ(indicator->geometry().right(), area->viewport()->geometry().right() - ScrollIndicator::edgeInset);
    EXPECT_EQ(indicator->width(), ScrollIndicator::thickness);
    // Halfway down, the thumb must touch neither end of its track. At the maximum its bottom meets
    // the end, within half a pixel for rounding.
    const QRectF middle = indicator->thumbRect();
    EXPECT_GT(middle.top(), 0);
    EXPECT_LT(middle.bottom(), indicator->height());
    bar->setValue(bar->maximum());
    EXPECT_NEAR(indicator->thumbRect().bottom(), indicator->height(), 0.5);
    EXPECT_TRUE(waitFor([&] { return !indicator->isVisible(); }, fadedMs));
    EXPECT_EQ(area->widget()->width(), pageWidth);

    // The pointer over the page shows it and keeps it; leaving lets it fade.
    QTest::mouseMove(area->viewport(), area->viewport()->rect().center());
    EXPECT_TRUE(indicator->isVisible());
    // Waits 200 ms longer than rest and fade take together, so an indicator that ignored the hover
    // would be gone by now.
    QTest::qWait(ScrollIndicator::restMs + ScrollIndicator::fadeMs + 200);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_DOUBLE_EQ(indicator->opacity(), 1.0);
    QTest::mouseMove(&shown.layout, QPoint(320, 40));
    EXPECT_TRUE(waitFor([&] { return !indicator->isVisible(); }, fadedMs));
}

TEST(BonklyMainLayout, APageThatFitsShowsNoScrollIndicator)
{
    ShownLayout shown;
    QScrollArea* area = shown.layout.pageArea();
    ScrollIndicator* indicator = shown.layout.scrollIndicator();
    shown.layout.selectTab(AppTab::codex);
    // Lets pending layout work run, so that the scroll range belongs to the new page before it is
    // read.
    QCoreApplication::processEvents();
    ASSERT_EQ(area->verticalScrollBar()->maximum(), 0);
    // Hovering shows the indicator on a long page, but here there is nothing to scroll and it must
    // stay hidden.
    QTest::mouseMove(area->viewport(), area->viewport()->rect().center());
    EXPECT_FALSE(indicator->isVisible());
    shown.layout.selectTab(AppTab::general);
    QCoreApplication::processEvents();
    // Scrolls the long page so that the indicator is showing when the tab changes.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    EXPECT_TRUE(indicator->isVisible());
    shown.layout.selectTab(AppTab::codex);
    QCoreApplication::processEvents();
    // No wait for the fade here: a page that fits must hide the indicator right after the change.
    EXPECT_FALSE(indicator->isVisible());
}
