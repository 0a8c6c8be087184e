/*
 * Stacks one card per effect or trigger, each control bound by property name to the view's
 * settings. The effect cards look after themselves once built: the switch's binding also drives
 * the reveal around the slider. The lid card keeps its widgets in members because it is refreshed
 * from two sides, the settings and the controller. showLidContent decides which part is visible
 * and showLidStatus fills in the words, while angle and velocity go straight to their labels. Both
 * readings pass through the same rounding helper.
 */
#include "ui/pages/EffectsPage.h"

#include "engine/controller/SlapController.h"
#include "engine/settings/SettingTitles.h"
#include "engine/settings/SettingsStore.h"
#include "ui/controls/CustomDropdown.h"
#include "ui/controls/CustomSlider.h"
#include "ui/controls/CustomToggle.h"
#include "ui/controls/DigitsLabel.h"
#include "ui/controls/Divider.h"
#include "ui/controls/GlassCard.h"
#include "ui/controls/RevealContainer.h"
#include "ui/controls/Theme.h"
#include "ui/pages/BonklyControlsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

namespace {

// The room between a card's rows, kept inside the revealed part so that it comes and goes with it.
constexpr int cardRowSpacing = 14;

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. The range is checked before the
// cast because converting a double that does not fit into qint64 is undefined behaviour. The
// bounds differ in strictness because -2^63 fits and 2^63 does not.
std::optional<qint64> nearestWhole(double value)
{
    // 2^63 itself is already out of range; every double below it and at or above -2^63 rounds into it.
    constexpr double limit = 9223372036854775808.0;
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || rounded >= limit || rounded < -limit)
        return std::nullopt;
    return qint64(rounded);
}

// The unit stays even when the digits are replaced: 89.6 with "°" reads "90°", a NaN reads "–°".
// Going through an integer also means that -0.4 shows as "0" and not "-0".
QString wholeNumberText(double value, const QString& suffix)
{
    const std::optional<qint64> whole = nearestWhole(value);
    return (whole ? QString::number(*whole) : QStringLiteral("–")) + suffix;
}

// Gives a bare widget with a vertical layout and no margins except the top one. The parent may be
// null for contents that are handed to a RevealContainer afterwards.
QWidget* column(QWidget* parent, int spacing, int top = 0)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, top, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

} // namespace

EffectsPage::EffectsPage(BonklyControlsView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(12);
    page->addWidget(makeEffectCard(QStringLiteral("Screen flash"),
                                   "screenFlashEnabled",
                                   QStringLiteral("Flash intensity"),
                                   "screenFlashIntensity"));
    page->addWidget(makeEffectCard(
        QStringLiteral("Screen shake"), "screenShakeEnabled", QStringLiteral("Shake intensity"), "shakeIntensity"));
    page->addWidget(makeEffectCard(QStringLiteral("Brightness flash"),
                                   "brightnessFlashEnabled",
                                   QStringLiteral("Brightness intensity"),
                                   "brightnessFlashIntensity"));
    page->addWidget(makeEffectCard(QStringLiteral("Trackpad haptic feedback"),
                                   "hapticFeedbackEnabled",
                                   QStringLiteral("Haptic intensity"),
                                   "hapticIntensity"));
    page->addWidget(makeUsbCard());
    page->addWidget(makeLidCard());
}

QString EffectsPage::angleText(double degrees)
{
    return wholeNumberText(degrees, QStringLiteral("°"));
}

QString EffectsPage::velocityText(double degreesPerSecond)
{
    return wholeNumberText(degreesPerSecond, QStringLiteral(" deg/s"));
}

QString EffectsPage::lidSensorDescription()
{
    return QStringLiteral("Uses supported MacBook lid movement as another Bonkly trigger.");
}

// The two property names must match properties of the settings, since the bindings are made from
// these strings. The intensity runs from 0 to 1, and its property name doubles as the reveal's
// object name, which tells the four cards' reveals apart.
QWidget* EffectsPage::makeEffectCard(const QString& toggleTitle,
                                     const char* enabledProperty,
                                     const QString& sliderTitle,
                                     const char* intensityProperty)
{
    auto* card = new GlassCard(this);
    QWidget* rows = column(card, 0);
    auto* toggle = new CustomToggle(toggleTitle, std::nullopt, rows);
    const Binding<bool> enabled = Binding<bool>::property(m_view.settings(), enabledProperty);
    toggle->bind(enabled);

    QWidget* sliderRow = column(nullptr, 0, cardRowSpacing);
    auto* slider = new CustomSlider(sliderTitle, 0, 1, sliderRow);
    slider->bind(Binding<double>::property(m_view.settings(), intensityProperty));
    sliderRow->layout()->addWidget(slider);
    auto* reveal = new RevealContainer(sliderRow, rows);
    reveal->setObjectName(QString::fromLatin1(intensityProperty));
    // The first state is set without animation, so a page that opens with the effect on shows its
    // slider at once; later changes of the switch animate.
    reveal->setRevealed(enabled.value(), false);
    // The binding is captured by copy because the local one is gone when this function returns.
    enabled.observe(reveal, [reveal, enabled] { reveal->setRevealed(enabled.value(), true); });

    rows->layout()->addWidget(toggle);
    rows->layout()->addWidget(reveal);
    card->addRow(rows);
    return card;
}

QWidget* EffectsPage::makeUsbCard()
{
    auto* card = new GlassCard(this);
    auto* toggle = new CustomToggle(QStringLiteral("USB moaner"), std::nullopt, card);
    toggle->bind(Binding<bool>::property(m_view.settings(), "usbMoanerEnabled"));
    card->addRow(toggle);
    return card;
}

// The order matters here: the live and status parts are built first, as that sets m_angle,
// m_velocity and m_statusText. The connections then use the two labels as context objects, and the
// closing refresh calls touch all of these members.
QWidget* EffectsPage::makeLidCard()
{
    auto* card = new GlassCard(this);
    QWidget* rows = column(card, 0);
    // An empty subtitle is passed here, where the other cards pass none; showLidStatus replaces it
    // before the card is returned.
    m_lidToggle = new CustomToggle(QStringLiteral("Lid angle sensor"), QString(), rows);
    m_lidToggle->bind(Binding<bool>::property(m_view.settings(), "lidAngleSensorEnabled"));

    QWidget* contents = column(nullptr, 0);
    m_liveContent = makeLiveContent(contents);
    m_statusContent = makeStatusContent(contents);
    contents->layout()->addWidget(m_liveContent);
    contents->layout()->addWidget(m_statusContent);
    m_lidReveal = new RevealContainer(contents, rows);
    m_lidReveal->setObjectName(QStringLiteral("lidContents"));

    rows->layout()->addWidget(m_lidToggle);
    rows->layout()->addWidget(m_lidReveal);
    card->addRow(rows);

    SlapController& controller = m_view.controller();
    connect(&m_view.settings(), &SettingsStore::lidAngleSensorEnabledChanged, this, [this] { showLidContent(true); });
    // Availability affects both refreshes: it swaps the visible part and also decides whether the
    // subtitle is the status or the general description.
    connect(&controller, &SlapController::isLidAngleSensorAvailableChanged, this, [this] {
        showLidContent(false);
        showLidStatus();
    });
    connect(&controller, &SlapController::lidAngleStatusChanged, this, &EffectsPage::showLidStatus);
    // With the label as context, the connection ends when the label is destroyed, so the slot
    // cannot run on a dead widget.
    connect(&controller, &SlapController::lidAngleChanged, m_angle, [this, &controller] {
        m_angle->setText(angleText(controller.lidAngle()));
    });
    connect(&controller, &SlapController::lidAngleVelocityChanged, m_velocity, [this, &controller] {
        m_velocity->setText(velocityText(controller.lidAngleVelocity()));
    });
    // The signals report only later changes, so the present values are put in by hand once.
    m_angle->setText(angleText(controller.lidAngle()));
    m_velocity->setText(velocityText(controller.lidAngleVelocity()));
    showLidContent(false);
    showLidStatus();
    return card;
}

QWidget* EffectsPage::makeLiveContent(QWidget* parent)
{
    QWidget* content = column(parent, cardRowSpacing, cardRowSpacing);
    content->setObjectName(QStringLiteral("lidLive"));
    auto* sensitivity = new CustomDropdown(QStringLiteral("Lid sensitivity"), content);
    // The choices follow the order of allCases, and a new case there appears in the dropdown by
    // itself; it needs a title from settingTitle.
    sensitivity->bind<LidAngleSensitivity>(
        Binding<LidAngleSensitivity>::property(m_view.settings(), "lidAngleSensitivity"),
        QList<LidAngleSensitivity>(allCases<LidAngleSensitivity>.begin(), allCases<LidAngleSensitivity>.end()),
        [](const LidAngleSensitivity& option) { return settingTitle(option); });
    content->layout()->addWidget(new Divider(content));
    content->layout()->addWidget(sensitivity);
    content->layout()->addWidget(new Divider(content));
    content->layout()->addWidget(makeLiveRow(QStringLiteral("Angle"), m_angle, content));
    content->layout()->addWidget(makeLiveRow(QStringLiteral("Velocity"), m_velocity, content));
    return content;
}

// The value label is handed back through the reference: the caller passes m_angle or m_velocity,
// which points to the new label from here on. The title also becomes that label's object name.
QWidget* EffectsPage::makeLiveRow(const QString& title, DigitsLabel*& value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* label = Theme::label(title, Theme::rowTitleFont(), Theme::textPrimary(), row);
    value = new DigitsLabel(Theme::font(12.5, QFont::Medium, Theme::Design::rounded), Theme::textSecondary(), row);
    value->setObjectName(title);
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(value);
    return row;
}

QWidget* EffectsPage::makeStatusContent(QWidget* parent)
{
    QWidget* content = column(parent, 0, cardRowSpacing);
    m_statusText = new QLabel(content);
    m_statusText->setObjectName(QStringLiteral("lidStatus"));
    m_statusText->setWordWrap(true);
    // Rich text is needed for the markup of Theme::paragraph, so whatever is put in here has to be
    // escaped first.
    m_statusText->setTextFormat(Qt::RichText);
    m_statusText->setFont(Theme::font(12, QFont::Normal));
    content->layout()->addWidget(m_statusText);
    return content;
}

// Exactly one of the two parts is visible inside the shared reveal. With a sensor, the live part
// is revealed only while the setting is on. Without one, the reveal stays open whatever the
// setting says, because the status text in it explains the disabled switch.
void EffectsPage::showLidContent(bool animated)
{
    const bool available = m_view.controller().isLidAngleSensorAvailable();
    const bool enabled = m_view.settings().lidAngleSensorEnabled();
    m_lidToggle->setEnabled(available);
    m_liveContent->setVisible(available);
    m_statusContent->setVisible(!available);
    // Without a sensor the change is never animated, even if the setting changes.
    m_lidReveal->setRevealed(!available || enabled, animated && available);
}

void EffectsPage::showLidStatus()
{
    const SlapController& controller = m_view.controller();
    const QString& status = controller.lidAngleStatus();
    // While the sensor is available the status is read in the subtitle; otherwise it moves to the
    // text below and the subtitle tells what the feature is for.
    m_lidToggle->setSubtitle(controller.isLidAngleSensorAvailable() ? status : lidSensorDescription());
    m_statusText->setText(Theme::paragraph(status.toHtmlEscaped(), Theme::textSecondary()));
    // Screen readers get the plain status, without the markup and escapes of the visible text.
    m_statusText->setAccessibleName(status);
}
