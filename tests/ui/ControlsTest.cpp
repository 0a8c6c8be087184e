/*
 * Drives slider, toggle, dropdown and symbol drawing with synthetic mouse and key events in real
 * shown windows, and checks both what the controls display and what reaches the value behind them.
 * The slider and dropdown tests seed a Value, turn it into a two-way binding with numberOf, bind
 * it to the control held by Shown, and read the result back from both ends. Value is declared
 * before Shown, so the control goes away before the object its binding refers to. Tests that count
 * writes clear the log after seeding, because the seed is logged too.
 */
#include "ui/controls/Binding.h"
#include "ui/controls/CustomDropdown.h"
#include "ui/controls/CustomSlider.h"
#include "ui/controls/CustomToggle.h"
#include "ui/controls/DropdownPill.h"
#include "ui/controls/SliderTrack.h"
#include "ui/controls/Symbols.h"
#include "ui/controls/Theme.h"
#include "ui/controls/ToggleSwitch.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A value owned by the test, with a change signal, standing in for a settings property.
class Value final : public QObject
{
    Q_OBJECT

public:
    double number() const { return m_number; }
    void setNumber(double number)
    {
        // Nothing is compared with the old number, so writing the same one twice is logged and
        // signalled twice. The store comes before the signal because a slot reads number() back
        // and has to find the new one.
        m_number = number;
        writes.append(number);
        emit numberChanged();
    }
    QString text() const { return m_text; }
    void setText(const QString& text)
    {
        m_text = text;
        emit textChanged();
    }

    QList<double> writes;

signals:
    void numberChanged();
    void textChanged();

private:
    double m_number = 0;
    QString m_text;
};

// A control in a shown window 420 wide, so it has real geometry and takes real events.
template <class Control> struct Shown
{
    // The window is passed as the last argument, so the control's constructor has to take its
    // parent there. Waiting for exposure means the layout has run before a test reads widths or
    // aims clicks. The wait uses EXPECT because the fatal ASSERT macros return from the function,
    // which a constructor does not allow.
    template <class... Arguments> explicit Shown(Arguments&&... arguments)
    {
        window.resize(420, 120);
        auto* layout = new QVBoxLayout(&window);
        control = new Control(std::forward<Arguments>(arguments)..., &window);
        layout->addWidget(control);
        layout->addStretch(1);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    Control* control;
};

// Sums the red, green and blue differences and ignores alpha, so the range runs from 0 to 765, the
// distance between black and white.
int colourDistance(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

QImage symbolImage(const QString& symbol)
{
    return Symbols::pixmap(symbol, 16, Qt::black, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The comparison adds 1 for a pixel with alpha above 128 of 255, so faint antialiased edges are
// left out and the drawing's colour does not matter.
int coveredPixels(const QImage& image)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 128;
    }
    return covered;
}

Binding<double> numberOf(Value& value)
{
    return Binding<double>::member(value, &Value::number, &Value::setNumber, &Value::numberChanged);
}

} // namespace

TEST(CustomSlider, ShowsTheTruncatedPercentFillAndKnob)
{
    struct Case
    {
        double value;
        const char* percent;
    };
    // 0.999 separates truncating from rounding, which would give 100%. 0.7 guards the other side:
    // its nearest double lies slightly below 0.7, yet it must not drop to 69%.
    const Case cases[] = {{0.7, "70%"}, {0.999, "99%"}, {0, "0%"}, {1, "100%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        Value value;
        value.setNumber(c.value);
        Shown<CustomSlider> slider(QStringLiteral("Volume"), 0.0, 1.0);
        slider.control->bind(numberOf(value));
        const SliderTrack* track = slider.control->track();
        const double width = track->width();
        EXPECT_EQ(slider.control->percentText(), QString::fromLatin1(c.percent));
        EXPECT_DOUBLE_EQ(track->fillWidth(), c.value * width);
        // The fill spans the whole track, but the knob's left edge travels only the width less the
        // diameter, which keeps the knob inside at 1. On a track 300 wide with a 14 wide knob, 0.7
        // gives a fill of 210 and a knob starting at 200.2.
        EXPECT_DOUBLE_EQ(track->knobRect().left(), c.value * (width - SliderTrack::knobDiameter));
        EXPECT_DOUBLE_EQ(track->knobRect().width(), 14);
    }
}

TEST(CustomSlider, DraggingPastEitherEndWritesExactlyTheBound)
{
    Value value;
    value.setNumber(0.5);
    Shown<CustomSlider> slider(QStringLiteral("Volume"), 0.0, 1.0);
    slider.control->bind(numberOf(value));
    SliderTrack* track = slider.control->track();
    // The drag has to start on the knob, since a press beside it is ignored.
    const QPoint knob = track->knobRect().center().toPoint();
    QTest::mousePress(track, Qt::LeftButton, {}, knob);
    QTest::mouseMove(track, QPoint(-80, knob.y()));
    EXPECT_EQ(value.number(), 0.0);
    EXPECT_EQ(slider.control->percentText(), QStringLiteral("0%"));
    QTest::mouseMove(track, QPoint(track->width() + 80, knob.y()));
    EXPECT_EQ(value.number(), 1.0);
    QTest::mouseMove(track, QPoint(track->width() / 4, knob.y()));
    QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(track->width() / 4, knob.y()));
    // Within the track the value is the pointer's x over the full width. The integer division
    // repeats the whole pixel the event carried: a track 301 wide gives x = 75 and the value
    // 75/301, not 0.25.
    EXPECT_DOUBLE_EQ(value.number(), double(track->width() / 4) / track->width());
    for (const double written : value.writes) {
        EXPECT_GE(written, 0.0);
        EXPECT_LE(written, 1.0);
    }
}

TEST(CustomSlider, APressOnTheKnobWritesTheValueUnderThePointerAndOneBesideItNothing)
{
    Value value;
    value.setNumber(0.5);
    Shown<CustomSlider> slider(QStringLiteral("Volume"), 0.0, 1.0);
    slider.control->bind(numberOf(value));
    SliderTrack* track = slider.control->track();
    // Two pixels inside the knob's left edge, away from its centre, so that the press changes the
    // value. With a track 300 wide and a 14 wide knob, the knob starts at 143, the press is at 145
    // and the value goes from 0.5 to 145/300, about 0.483.
    const QPoint nearKnobLeft(int(track->knobRect().left()) + 2, track->height() / 2);
    value.writes.clear();
    QTest::mouseClick(track, Qt::LeftButton, {}, nearKnobLeft);
    ASSERT_EQ(value.writes.size(), 1);
    EXPECT_DOUBLE_EQ(value.number(), double(nearKnobLeft.x()) / track->width());

    value.writes.clear();
    QTest::mouseClick(track, Qt::LeftButton, {}, QPoint(track->width() - 3, track->height() / 2));
    EXPECT_TRUE(value.writes.isEmpty());
}

TEST(CustomSlider, ArrowKeysStepAndStayInRange)
{
    Value value;
    value.setNumber(0.995);
    Shown<CustomSlider> slider(QStringLiteral("Volume"), 0.0, 1.0);
    slider.control->bind(numberOf(value));
    SliderTrack* track = slider.control->track();
    track->setFocus();
    // A step is 0.01 here, so 0.995 would reach 1.005 and has to be held at 1; the step back then
    // starts from 1 and gives 0.99.
    QTest::keyClick(track, Qt::Key_Right);
    EXPECT_EQ(value.number(), 1.0);
    QTest::keyClick(track, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(value.number(), 0.99);
    QTest::keyClick(track, Qt::Key_Home);
    EXPECT_EQ(value.number(), 0.0);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(track);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Slider);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Volume"));
}

TEST(CustomToggle, AClickOrSpaceAsksForTheFlipAndTheSwitchShowsTheBoundValue)
{
    bool stored = false;
    QObject changes;
    Shown<CustomToggle> toggle(QStringLiteral("Enabled"), std::nullopt);
    int edits = 0;
    QObject::connect(toggle.control, &CustomToggle::isOnEdited, &changes, [&](bool isOn) {
        ++edits;
        stored = isOn;
    });
    ToggleSwitch* control = toggle.control->toggleSwitch();
    QTest::mouseClick(control, Qt::LeftButton);
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(stored);
    // Unbound, the switch keeps showing what it was given.
    EXPECT_FALSE(toggle.control->isOn());
    // Turning the toggle on from code makes Space ask for off. The count of 2 below also shows
    // that setIsOn does not report itself as an edit.
    toggle.control->setIsOn(true);
    control->setFocus();
    QTest::keyClick(control, Qt::Key_Space);
    EXPECT_EQ(edits, 2);
    EXPECT_FALSE(stored);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Enabled"));
}

TEST(ToggleSwitch, TheFocusRingLiesInsideTheSwitchAndShowsOnTheGreyAndTheBlueTrack)
{
    Shown<CustomToggle> toggle(QStringLiteral("Enabled"), std::nullopt);
    ToggleSwitch* control = toggle.control->toggleSwitch();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&toggle.window));
    for (const bool isOn : {true, false}) {
        SCOPED_TRACE(isOn);
        toggle.control->setIsOn(isOn);
        // Takes focus off the switch, which still has it in the second pass, so that the first
        // picture shows the bare track.
        toggle.window.setFocus();
        const QImage unfocused = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        const QImage focused = control->grab().toImage();
        // The coordinates below rest on this size: x = 19 is the middle of 38, and rows 1 and 20
        // lie one pixel inside rows 0 and 21.
        EXPECT_EQ(control->size(), QSize(38, 22));
        // The middle of the top edge and of the bottom edge.
        for (const QPoint edge : {QPoint(19, 1), QPoint(19, 20)}) {
            const QColor track = unfocused.pixelColor(edge);
            const QColor ring = focused.pixelColor(edge);
            EXPECT_LE(colourDistance(ring, Theme::focusRing()), 60) << ring.name().toStdString();
            EXPECT_GE(colourDistance(ring, track), 150) << ring.name().toStdString();
        }
        // A white line parts the ring from the blue fill.
        EXPECT_GE(focused.pixelColor(19, 2).lightness(), 200);
        // Confirms that the sampled edge pixel was the blue fill, so the contrast above was
        // measured against it.
        if (isOn) {
            EXPECT_LE(colourDistance(unfocused.pixelColor(19, 1), Theme::accent()), 30);
        }
    }
}

TEST(Symbols, PlayCircleDiffersFromPlayFillAndTheRaisedHandIsOurOwnDrawing)
{
    const QImage playFill = symbolImage(QStringLiteral("play.fill"));
    const QImage playCircle = symbolImage(QStringLiteral("play.circle"));
    // Without the coverage checks, a symbol that drew nothing would still differ from the other
    // one and pass.
    EXPECT_GT(coveredPixels(playFill), 20);
    EXPECT_GT(coveredPixels(playCircle), 20);
    EXPECT_NE(playFill, playCircle);

    for (const char* own : {"hand.raised.fill", "play.circle"}) {
        SCOPED_TRACE(own);
        const QString symbol = QString::fromLatin1(own);
        EXPECT_TRUE(Symbols::isOwnDrawing(symbol));
        EXPECT_TRUE(QFile::exists(Symbols::iconName(symbol))) << Symbols::iconName(symbol).toStdString();
    }
    EXPECT_FALSE(Symbols::isOwnDrawing(QStringLiteral("play.fill")));
    const QImage hand = symbolImage(QStringLiteral("hand.raised.fill"));
    EXPECT_GT(coveredPixels(hand), 60);
    // Tinting keeps the drawing's shape and takes the asked colour.
    const QImage red = Symbols::pixmap(QStringLiteral("hand.raised.fill"), 16, Qt::red, 1.0).toImage();
    // The point lies inside the hand. QColor made from a QRgb drops the alpha, so only the tint is
    // compared.
    EXPECT_EQ(QColor(red.pixel(8, 11)).rgb(), QColor(Qt::red).rgb());
}

TEST(CustomDropdown, OffersTheOptionsInOrderUnmarkedAndWritesTheChosenOne)
{
    Value value;
    value.setNumber(0.75);
    Shown<CustomDropdown> dropdown(QStringLiteral("Cooldown"));
    const QList<double> options{0, 0.35, 0.75};
    dropdown.control->bind<double>(
        numberOf(value), options, [](const double& seconds) { return QString::number(seconds) + QLatin1Char('s'); });
    EXPECT_EQ(dropdown.control->selectedTitle(), QStringLiteral("0.75s"));
    DropdownPill* pill = dropdown.control->pill();
    QTest::mouseClick(pill, Qt::LeftButton);
    // The click returns with the menu still open, so the pill must not block until a choice is
    // made; a blocking menu would stop the test here.
    QMenu* menu = pill->openMenu();
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (const QAction* action : menu->actions()) {
        titles.append(action->text());
        EXPECT_FALSE(action->isCheckable());
    }
    EXPECT_EQ(titles, (QStringList{"0s", "0.35s", "0.75s"}));
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(value.number(), 0.35);
    EXPECT_EQ(dropdown.control->selectedTitle(), QStringLiteral("0.35s"));

    // 0.5 is not among the options, so the title has to come from formatting the bound value and
    // cannot be looked up in the list.
    value.setNumber(0.5);
    EXPECT_EQ(dropdown.control->selectedTitle(), QStringLiteral("0.5s"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(pill);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::ComboBox);
}

TEST(CustomDropdown, EscapeClosesTheMenuWithoutAChoice)
{
    Value value;
    value.setNumber(0);
    Shown<CustomDropdown> dropdown(QStringLiteral("Cooldown"));
    dropdown.control->bind<double>(
        numberOf(value), {0, 1}, [](const double& seconds) { return QString::number(seconds); });
    DropdownPill* pill = dropdown.control->pill();
    pill->setFocus();
    QTest::keyClick(pill, Qt::Key_Space);
    QMenu* menu = pill->openMenu();
    ASSERT_NE(menu, nullptr);
    value.writes.clear();
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_EQ(pill->openMenu(), nullptr);
    EXPECT_TRUE(value.writes.isEmpty());
}

TEST(Binding, AMappedBindingConvertsBothWaysAndFollowsTheSource)
{
    Value value;
    value.setNumber(0.25);
    const Binding<double> number = numberOf(value);
    // Reading turns the number into a bool, and writing turns the bool back into 0.5 or 0. The
    // stored 0.25 reads as false; == is reliable here because 0.5 is exact in binary.
    const Binding<bool> isHalf =
        number.map<bool>([](const double& n) { return n == 0.5; }, [](const bool& half) { return half ? 0.5 : 0.0; });
    QObject context;
    int changes = 0;
    // Registering does not call the observer: the single write below, which raises numberChanged
    // once, has to leave the count at 1.
    isHalf.observe(&context, [&] { ++changes; });
    EXPECT_FALSE(isHalf.value());
    isHalf.setValue(true);
    EXPECT_EQ(value.number(), 0.5);
    EXPECT_TRUE(isHalf.value());
    EXPECT_EQ(changes, 1);
}

#include "ControlsTest.moc"
