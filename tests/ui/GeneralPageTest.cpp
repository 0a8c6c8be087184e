/*
 * Drives the General page with real mouse clicks on a shown window and compares what the controls
 * display with what the settings store returns. Where a value must also reach storage, a second
 * reader is opened on the same config home. A test that needs stored defaults hands them to
 * ShownPage, which has to apply them before the view is built. Controls are found by title, index
 * or button text, so renaming or reordering them breaks these lookups. The Reset button is also
 * checked by its pixels.
 */
#include "ui/pages/GeneralPage.h"

#include "DashboardFixture.h"
#include "ToggleTitled.h"
#include "ui/controls/CustomDropdown.h"
#include "ui/controls/CustomToggle.h"
#include "ui/controls/DropdownPill.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/pages/BonklyControlsView.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct ShownPage
{
    explicit ShownPage(const std::function<void(IniUserDefaults&)>& stored = {})
        : fixture(stored)
        , view(fixture.context(), AppTab::general)
    {
        view.resize(576, 700);
        view.show();
        // A fatal ASSERT can't be used in a constructor because it returns from the function, so a
        // window that is never exposed is only recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    CustomToggle* toggle(const QString& title) const { return toggleTitled(view, title); }
    // The index follows the order findChildren gives: 0 is the sensitivity and 1 the cooldown on
    // this page. An index past the end yields null.
    CustomDropdown* dropdown(int index) const { return view.findChildren<CustomDropdown*>().value(index); }

    // ASSERT_NE and FAIL leave only this function, which must return void for them. A title that
    // isn't in the menu is recorded as a failure, and the calling test carries on with its next
    // line.
    void choose(CustomDropdown* dropdown, const QString& title) const
    {
        // The click has to return while the menu is still open, since the next step reads it from
        // the pill.
        QTest::mouseClick(dropdown->pill(), Qt::LeftButton);
        QMenu* menu = dropdown->pill()->openMenu();
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text() == title) {
                // Clicks the item's own rectangle inside the menu instead of triggering the
                // action, so the menu's mouse handling is tested too.
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        FAIL() << "no item " << title.toStdString();
    }

    // Must stay declared before the view. Members are built in this order and destroyed in
    // reverse, and the view is built from the fixture's context.
    DashboardFixture fixture;
    BonklyControlsView view;
};

// Pixels of a grey panel or fill: neutral and darker than the card's white. The red text's pixels are not.
int greyPixels(const QImage& image)
{
    int grey = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // A pixel (240, 242, 241) differs by 2 and 1 and has lightness 241, so it counts.
            // White has lightness 255 and doesn't, and a pale red (255, 200, 200) already fails on
            // the first difference of 55.
            const bool neutral = qAbs(colour.red() - colour.green()) < 4 && qAbs(colour.green() - colour.blue()) < 4;
            grey += neutral && colour.lightness() < 248;
        }
    }
    return grey;
}

// Takes the first button whose text is exactly "Reset" and gives null when there is none, so
// callers check the result before using it.
QAbstractButton* resetButton(const BonklyControlsView& view)
{
    for (QAbstractButton* button : view.findChildren<QAbstractButton*>()) {
        if (button->text() == QLatin1String("Reset"))
            return button;
    }
    return nullptr;
}

} // namespace

TEST(GeneralPage, EachSwitchWritesItsSettingAndFollowsIt)
{
    ShownPage page;
    SettingsStore& settings = page.fixture.settings();
    struct Case
    {
        const char* title;
        bool (SettingsStore::*read)() const;
        void (SettingsStore::*write)(bool);
    };
    // Pairs each title with its getter and setter as member pointers, so one loop can test both
    // directions: a click that reaches the store, and a store change that reaches the switch.
    const Case cases[] = {
        {"Enabled", &SettingsStore::isEnabled, &SettingsStore::setIsEnabled},
        {"Launch at login", &SettingsStore::launchAtLogin, &SettingsStore::setLaunchAtLogin},
        {"Show count in menu bar", &SettingsStore::showCountInMenuBar, &SettingsStore::setShowCountInMenuBar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        CustomToggle* toggle = page.toggle(QString::fromLatin1(c.title));
        ASSERT_NE(toggle, nullptr);
        // The starting value is read, not assumed, so the test holds whichever way a setting
        // defaults.
        const bool before = (settings.*c.read)();
        EXPECT_EQ(toggle->isOn(), before);
        // A new spy in each round, made after the previous round wrote its value back, so the
        // count of one belongs to this click alone.
        QSignalSpy changed(&page.fixture.notifications(), &Notifications::settingsChanged);
        QTest::mouseClick(toggle->toggleSwitch(), Qt::LeftButton);
        EXPECT_EQ((settings.*c.read)(), !before);
        EXPECT_EQ(toggle->isOn(), !before);
        EXPECT_EQ(changed.count(), 1);
        (settings.*c.write)(before);
        // The store was just written directly, without the switch, so this checks that the switch
        // follows. It also leaves the setting as it was found.
        EXPECT_EQ(toggle->isOn(), before);
    }
}

TEST(GeneralPage, CooldownShowsAnExactOptionOrMediumAndStoresTheChosenSeconds)
{
    struct Case
    {
        double stored;
        const char* shown;
    };
    // 0.5 equals none of the offered options and falls back to Medium, while 1.0, 0.35 and 0 each
    // match one exactly.
    const Case cases[] = {{0.5, "Medium (0.75s)"}, {1.0, "Slow (1.0s)"}, {0.35, "Fast (0.35s)"}, {0, "None"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The value is stored before the view exists, so each case needs a page of its own.
        ShownPage page([&](IniUserDefaults& defaults) { defaults.setDouble(QStringLiteral("cooldown"), c.stored); });
        CustomDropdown* cooldown = page.dropdown(1);
        EXPECT_EQ(cooldown->selectedTitle(), QString::fromUtf8(c.shown));
        // Showing the fallback must not store it: with 0.5 stored the title reads 0.75s, yet the
        // interval stays 0.5.
        EXPECT_EQ(page.fixture.settings().cooldownInterval(), c.stored);
    }
    ShownPage page([](IniUserDefaults& defaults) { defaults.setDouble(QStringLiteral("cooldown"), 0.5); });
    page.choose(page.dropdown(1), QStringLiteral("None"));
    EXPECT_EQ(page.fixture.settings().cooldownInterval(), 0.0);
    EXPECT_EQ(page.dropdown(1)->selectedTitle(), QStringLiteral("None"));
    page.choose(page.dropdown(1), QStringLiteral("Very Slow (2.0s)"));
    // Opens the defaults anew from the config home, so the chosen 2.0 must have been written out
    // and not just kept by the settings store.
    EXPECT_EQ(IniUserDefaults(page.fixture.home().configHome()).doubleForKey(QStringLiteral("cooldown")),
              std::optional(2.0));
}

TEST(GeneralPage, SensitivityOffersTheFiveLevelsAndStoresTheChoice)
{
    ShownPage page;
    CustomDropdown* sensitivity = page.dropdown(0);
    QTest::mouseClick(sensitivity->pill(), Qt::LeftButton);
    QStringList titles;
    for (const QAction* action : sensitivity->pill()->openMenu()->actions())
        titles.append(action->text());
    // choose() opens the menu with its own click on the pill, so this one has to be closed first.
    // The titles were copied before that.
    sensitivity->pill()->hidePopup();
    EXPECT_EQ(titles, (QStringList{"Requires Significant Force", "Low", "Medium", "High", "Extremely Sensitive"}));
    page.choose(sensitivity, QStringLiteral("Extremely Sensitive"));
    EXPECT_EQ(page.fixture.settings().sensitivity(), SensitivityLevel::veryHigh);
    EXPECT_EQ(sensitivity->selectedTitle(), QStringLiteral("Extremely Sensitive"));
}

TEST(GeneralPage, ResetAtZeroStillWritesZeroAndAnnouncesTheCount)
{
    // Starts at zero, so the reset changes no value and a shortcut for "nothing changed" would
    // show up as a missing signal.
    ShownPage page([](IniUserDefaults& defaults) { defaults.setInteger(QStringLiteral("totalSlapCount"), 0); });
    QSignalSpy countChanged(&page.fixture.notifications(), &Notifications::slapCountChanged);
    QSignalSpy settingsChanged(&page.fixture.notifications(), &Notifications::settingsChanged);
    QAbstractButton* reset = nullptr;
    for (QAbstractButton* button : page.view.findChildren<QAbstractButton*>()) {
        if (button->text() == QLatin1String("Reset"))
            reset = button;
    }
    ASSERT_NE(reset, nullptr);
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(countChanged.count(), 1);
    EXPECT_EQ(settingsChanged.count(), 0);
    EXPECT_EQ(page.fixture.settings().totalSlapCount(), 0);
    EXPECT_EQ(IniUserDefaults(page.fixture.home().configHome()).integerForKey(QStringLiteral("totalSlapCount")), 0);

    page.fixture.settings().setTotalSlapCount(12345);
    // Some widget must carry the count as its accessible name in plain digits, without grouping
    // such as "12,345".
    bool showsBareDigits = false;
    for (const QWidget* widget : page.view.findChildren<QWidget*>())
        showsBareDigits |= widget->accessibleName() == QLatin1String("12345");
    EXPECT_TRUE(showsBareDigits);
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(page.fixture.settings().totalSlapCount(), 0);
    // The spy counts from the start of the test: one signal from the first click, and just one
    // more from setting 12345 and resetting it together.
    EXPECT_EQ(countChanged.count(), 2);
}

TEST(GeneralPage, ResetPaintsNoPanelOrFillAtRestOnHoverOrOnPress)
{
    ShownPage page;
    page.view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page.view));
    QAbstractButton* reset = resetButton(page.view);
    ASSERT_NE(reset, nullptr);
    // Drawn as the card beneath shows it.
    QWidget* card = reset->parentWidget()->parentWidget();
    // Renders the card and cuts out the button's rectangle, because the button's own picture
    // wouldn't show the white behind it. Each call paints the state of that moment, so it has to
    // follow the mouse step it belongs to.
    const auto painted = [&] { return card->grab(QRect(reset->mapTo(card, QPoint(0, 0)), reset->size())).toImage(); };
    // Moves the pointer to a corner of the view first, so that the rest picture isn't taken while
    // hovering.
    QTest::mouseMove(&page.view, QPoint(4, 4));
    const QImage rest = painted();
    QTest::mouseMove(reset, reset->rect().center());
    // Without this check a missed hover would compare the rest picture twice and pass. The isDown
    // check below does the same for the press.
    ASSERT_TRUE(reset->underMouse());
    const QImage hover = painted();
    QTest::mousePress(reset, Qt::LeftButton, {}, reset->rect().center());
    ASSERT_TRUE(reset->isDown());
    const QImage pressed = painted();
    QTest::mouseRelease(reset, Qt::LeftButton, {}, reset->rect().center());
    const struct
    {
        const char* name;
        const QImage& image;
    } states[] = {{"rest", rest}, {"hover", hover}, {"press", pressed}};
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        EXPECT_EQ(greyPixels(state.image), 0);
        // Two points just inside opposite corners must be pure white, which also catches a
        // coloured fill that greyPixels would let through.
        EXPECT_EQ(state.image.pixelColor(1, 1), QColor(Qt::white));
        EXPECT_EQ(state.image.pixelColor(state.image.width() - 2, state.image.height() - 2), QColor(Qt::white));
        bool showsRedText = false;
        for (int y = 0; y < state.image.height(); ++y) {
            for (int x = 0; x < state.image.width(); ++x) {
                const QColor colour = state.image.pixelColor(x, y);
                showsRedText |= colour.red() > 150 && colour.green() < 120 && colour.blue() < 120;
            }
        }
        // Guards the checks above: an empty white picture would pass them all, so the red label
        // must be there too.
        EXPECT_TRUE(showsRedText);
    }
}

TEST(GeneralPage, TheRequirementTextWrapsWhole)
{
    ShownPage page;
    QLabel* text = page.view.findChild<QLabel*>(QStringLiteral("requirement"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->wordWrap());
    // heightForWidth is the height the wrapped text needs at the label's present width. A lower
    // label would cut off its last lines.
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
}
