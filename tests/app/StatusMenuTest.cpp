/*
 * Checks how StatusMenu turns a list of row descriptions into a live QMenu and how it reports what
 * the user does there. Tests hand rows to setRows(), act on the resulting actions, sliders and key
 * presses, and watch the triggered signal, which carries a selector and a value. A second
 * setRows() call is a refresh: rows that stay must keep their action or widget, because a refresh
 * can arrive in the middle of a drag or from inside the slider's own signal. The key test shows
 * real popups and sends its keys through their windows.
 */
#include "app/StatusMenu.h"

#include "MenuSnapshot.h"
#include "app/SliderMenuRow.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {

// The title doubles as the key, so an item with the same title in two lists counts as the same row
// on a refresh. Without a state the row has no check mark, and without an action it reports
// nothing.
StatusMenuRow item(const QString& title, std::optional<MenuSelector> action = {}, std::optional<bool> state = {})
{
    StatusMenuRow row;
    row.key = title;
    row.title = title;
    row.action = action;
    row.state = state;
    return row;
}

// The key is kept apart from the label because the label changes with the value: "Volume: 80%" and
// "Volume: 25%" must still be the same row.
StatusMenuRow slider(const QString& key, const QString& label, double value)
{
    StatusMenuRow row;
    row.kind = StatusMenuRow::Kind::slider;
    row.key = key;
    row.title = label;
    row.action = MenuSelector::volumeChanged;
    row.sliderValue = value;
    return row;
}

// Gives null when the index is past the end, when the action there carries no widget, or when its
// widget is of another type. Separators and submenus each count as one position.
SliderMenuRow* sliderAt(const QMenu& menu, int index)
{
    auto* action = qobject_cast<QWidgetAction*>(menu.actions().value(index));
    return action ? qobject_cast<SliderMenuRow*>(action->defaultWidget()) : nullptr;
}

} // namespace

TEST(StatusMenu, RefreshKeepsRowsThatStayAndPutsNewOnesInPlace)
{
    StatusMenu statusMenu;
    statusMenu.setRows({item("A", MenuSelector::toggleEnabled, true), slider("Volume", "Volume: 80%", 0.8), item("C")});
    // Taken before the refresh, to compare identity afterwards. Equal text alone would not show
    // whether the action was rebuilt.
    QAction* kept = statusMenu.menu()->actions().at(0);
    SliderMenuRow* volume = sliderAt(*statusMenu.menu(), 1);
    ASSERT_NE(volume, nullptr);

    // One refresh covers four changes: "A" stays with a new state, "New" comes in between, the
    // slider moves from index 1 to 2 with a new label and value, and "C" goes.
    statusMenu.setRows({item("A", MenuSelector::toggleEnabled, false),
                        item("New", MenuSelector::resetCount),
                        slider("Volume", "Volume: 25%", 0.25)});

    EXPECT_EQ(menuSnapshot(*statusMenu.menu()), (QStringList{"[ ] A", "New", "<slider> Volume: 25% = 0.250"}));
    EXPECT_EQ(statusMenu.menu()->actions().at(0), kept);
    EXPECT_EQ(sliderAt(*statusMenu.menu(), 2), volume) << "the slider row keeps its widget";
}

TEST(StatusMenu, RowsReportTheirSelectorAndValue)
{
    StatusMenu statusMenu;
    StatusMenuRow choice = item("Slow (1.0s)", MenuSelector::selectCooldown, false);
    // The value that goes out with the selector as the signal's second argument. It is independent
    // of the title, so nothing has to be parsed from "Slow (1.0s)".
    choice.representedObject = 1.0;
    StatusMenuRow parent = item("Cooldown");
    parent.kind = StatusMenuRow::Kind::submenu;
    parent.submenu = {choice};
    statusMenu.setRows({parent, item("Effects"), slider("Volume", "Volume: 80%", 0.8)});
    QSignalSpy spy(&statusMenu, &StatusMenu::triggered);

    statusMenu.menu()->actions().at(0)->menu()->actions().at(0)->trigger();
    // "Effects" has no action, so triggering it must leave the spy's count unchanged.
    statusMenu.menu()->actions().at(1)->trigger();
    // The slider works in thousandths: position 300 is reported as 0.3.
    sliderAt(*statusMenu.menu(), 2)->slider()->setValue(300);

    ASSERT_EQ(spy.count(), 2) << "a row without an action reports nothing";
    EXPECT_EQ(spy.at(0).at(0).value<MenuSelector>(), MenuSelector::selectCooldown);
    EXPECT_EQ(spy.at(0).at(1).value<QVariant>(), QVariant(1.0));
    EXPECT_EQ(spy.at(1).at(0).value<MenuSelector>(), MenuSelector::volumeChanged);
    EXPECT_DOUBLE_EQ(spy.at(1).at(1).value<QVariant>().toDouble(), 0.3);
}

TEST(StatusMenu, ARefreshFromInsideTheSlidersOwnSignalLeavesTheSliderAlive)
{
    StatusMenu statusMenu;
    statusMenu.setRows({item("Top"), slider("Volume", "Volume: 80%", 0.8)});
    // Refreshes the menu while the slider is still emitting. The new list drops "Top", so the
    // slider's row also moves from index 1 to 0; rebuilding the row here would destroy the sender
    // in the middle of its own signal.
    QObject::connect(&statusMenu, &StatusMenu::triggered, &statusMenu, [&](MenuSelector, const QVariant& value) {
        const int percent = int(value.toDouble() * 100);
        statusMenu.setRows({slider("Volume", QStringLiteral("Volume: %1%").arg(percent), value.toDouble())});
    });
    SliderMenuRow* volume = sliderAt(*statusMenu.menu(), 1);

    // Holds the slider down as a drag does. The second move shows that the slider still reports
    // after the refresh set off by the first one.
    volume->slider()->setSliderDown(true);
    volume->slider()->setValue(420);
    volume->slider()->setValue(430);
    volume->slider()->setSliderDown(false);

    EXPECT_EQ(sliderAt(*statusMenu.menu(), 0), volume);
    EXPECT_EQ(menuSnapshot(*statusMenu.menu()), QStringList{"<slider> Volume: 43% = 0.430"});
}

TEST(StatusMenu, ARefreshLeavesASliderInTheUsersHandWhereItIs)
{
    StatusMenu statusMenu;
    statusMenu.setRows({slider("Volume", "Volume: 80%", 0.8)});
    SliderMenuRow* volume = sliderAt(*statusMenu.menu(), 0);
    volume->slider()->setSliderDown(true);

    statusMenu.setRows({slider("Volume", "Volume: 10%", 0.1)});

    // While the slider is held, a refresh changes only its label. The label says 10% but the
    // handle stays at 0.800, so it does not jump away under the pointer.
    EXPECT_EQ(menuSnapshot(*statusMenu.menu()), QStringList{"<slider> Volume: 10% = 0.800"});
}

TEST(StatusMenu, ATitleWithAnAmpersandShowsAsItStands)
{
    StatusMenu statusMenu;
    // Qt reads a single "&" in an action's text as a shortcut mark, so a literal one has to be
    // doubled when the text is set. Unescaped, this title would lose its ampersand.
    statusMenu.setRows({item("Rock & Roll", MenuSelector::selectVoicePack, true)});
    // The text a menu shows once it has taken its "&" shortcut marks out.
    EXPECT_EQ(statusMenu.menu()->actions().at(0)->iconText(), QStringLiteral("Rock & Roll"));
}

TEST(StatusMenu, KeyEquivalentsRunTheirRowWhileTheMenuIsOpen)
{
    struct Case
    {
        const char* name;
        bool inSubmenu;
        Qt::Key key;
        // Empty means that the key belongs to no row: nothing is reported and the menu stays open.
        std::optional<MenuSelector> selector;
    };
    const Case cases[] = {
        {"Ctrl+O on the menu", false, Qt::Key_O, MenuSelector::showDashboard},
        {"Ctrl+Q on the menu", false, Qt::Key_Q, MenuSelector::quitApp},
        {"Ctrl+Q on an open submenu", true, Qt::Key_Q, MenuSelector::quitApp},
        {"Ctrl+R has no row", false, Qt::Key_R, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusMenu statusMenu;
        StatusMenuRow open = item("Open Bonkly", MenuSelector::showDashboard);
        open.keyEquivalent = QKeySequence(Qt::CTRL | Qt::Key_O);
        StatusMenuRow cooldown = item("Cooldown");
        cooldown.kind = StatusMenuRow::Kind::submenu;
        // The submenu has no key equivalents of its own, so Ctrl+Q pressed there must reach a row
        // of the menu above it.
        cooldown.submenu = {item("None", MenuSelector::selectCooldown, false)};
        StatusMenuRow quit = item("Quit Bonkly", MenuSelector::quitApp);
        quit.keyEquivalent = QKeySequence(Qt::CTRL | Qt::Key_Q);
        statusMenu.setRows({open, cooldown, quit});
        QSignalSpy spy(&statusMenu, &StatusMenu::triggered);
        QMenu* menu = statusMenu.menu();
        // popup() returns at once, unlike exec(), so the test can go on to send keys. The window
        // must be exposed before it can take them.
        menu->popup(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QMenu* shown = menu;
        if (c.inSubmenu) {
            // Highlights the "Cooldown" row, so that the Right key opens its submenu as it would
            // for a user.
            menu->setActiveAction(menu->actions().at(1));
            QTest::keyClick(menu->windowHandle(), Qt::Key_Right);
            shown = menu->actions().at(1)->menu();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        }

        // Through the window system, as a key press reaches the popup that holds the keyboard.
        QTest::keyClick(shown->windowHandle(), c.key, Qt::ControlModifier);

        if (!c.selector) {
            EXPECT_EQ(spy.count(), 0);
            EXPECT_TRUE(shown->isVisible());
            // No row was chosen to close the popup, so it is closed here before the next case
            // opens its own.
            menu->hide();
            continue;
        }
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).value<MenuSelector>(), *c.selector);
        EXPECT_FALSE(menu->isVisible()) << "the key closes the menu as a chosen row does";
        // In the submenu case both popups must close, not only the one that had the key press.
        EXPECT_FALSE(shown->isVisible());
    }
}
