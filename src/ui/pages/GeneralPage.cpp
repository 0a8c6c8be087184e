/*
 * Lays out four cards and binds their controls to the view's settings by property name. Switches
 * and dropdowns need no further code after binding, with the stored cooldown translated between
 * seconds and a named option on the way. The count and the requirement text are plain labels, so
 * each has a show method that runs once when its card is built and again on the matching signal
 * from the settings or the controller.
 */
#include "ui/pages/GeneralPage.h"

#include "engine/controller/SlapController.h"
#include "engine/settings/SensitivityLevel.h"
#include "engine/settings/SettingTitles.h"
#include "engine/settings/SettingsStore.h"
#include "ui/controls/BorderlessButton.h"
#include "ui/controls/CustomDropdown.h"
#include "ui/controls/CustomToggle.h"
#include "ui/controls/DigitsLabel.h"
#include "ui/controls/GlassCard.h"
#include "ui/controls/Theme.h"
#include "ui/pages/BonklyControlsView.h"
#include "ui/pages/SensorNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Copies the enum's cases, in their declared allCases order, into the list type that the
// dropdown's bind takes.
template <class E> QList<E> casesOf()
{
    return QList<E>(allCases<E>.begin(), allCases<E>.end());
}

} // namespace

GeneralPage::GeneralPage(BonklyControlsView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(makeSwitchCard());
    column->addWidget(makeDetectionCard());
    column->addWidget(makeCountCard());
    column->addWidget(makeRequirementCard());
}

// Only a number equal to an option's raw value is recognised; one that lies between two options
// reads as medium and not as the nearer one. Nothing is written back here.
CooldownOption GeneralPage::cooldownOption(double seconds)
{
    return fromRawValue<CooldownOption>(seconds).value_or(CooldownOption::medium);
}

QWidget* GeneralPage::makeSwitchCard()
{
    auto* card = new GlassCard(this);
    struct Row
    {
        const char* title;
        const char* property;
    };
    const Row rows[] = {
        {"Enabled", "isEnabled"},
        {"Launch at login", "launchAtLogin"},
        {"Show count in menu bar", "showCountInMenuBar"},
    };
    for (const Row& row : rows) {
        // Comparing addresses finds the first row, so dividers stand only between rows: three rows
        // get two.
        if (&row != &rows[0])
            card->addDivider();
        auto* toggle = new CustomToggle(QString::fromUtf8(row.title), std::nullopt, card);
        toggle->bind(Binding<bool>::property(m_view.settings(), row.property));
        card->addRow(toggle);
    }
    return card;
}

QWidget* GeneralPage::makeDetectionCard()
{
    auto* card = new GlassCard(this);
    auto* sensitivity = new CustomDropdown(QStringLiteral("Sensitivity"), card);
    sensitivity->bind<SensitivityLevel>(Binding<SensitivityLevel>::property(m_view.settings(), "sensitivity"),
                                        casesOf<SensitivityLevel>(),
                                        [](const SensitivityLevel& level) { return settingTitle(level); });
    card->addRow(sensitivity);
    card->addDivider();
    auto* cooldown = new CustomDropdown(QStringLiteral("Cooldown"), card);
    // The setting holds seconds while the dropdown deals in options, so the binding is mapped both
    // ways: cooldownOption for reading, the option's raw value for writing.
    const Binding<CooldownOption> option =
        Binding<double>::property(m_view.settings(), "cooldownInterval")
            .map<CooldownOption>([](const double& seconds) { return cooldownOption(seconds); },
                                 [](const CooldownOption& chosen) { return rawValue(chosen); });
    cooldown->bind<CooldownOption>(
        option, casesOf<CooldownOption>(), [](const CooldownOption& chosen) { return settingTitle(chosen); });
    card->addRow(cooldown);
    return card;
}

QWidget* GeneralPage::makeCountCard()
{
    auto* card = new GlassCard(this);
    auto* row = new QWidget(card);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* label = Theme::label(QStringLiteral("Total slaps"), Theme::rowTitleFont(), Theme::textPrimary(), row);
    m_count = new DigitsLabel(Theme::font(13, QFont::Medium, Theme::Design::rounded), Theme::textSecondary(), row);
    auto* reset =
        new BorderlessButton(QStringLiteral("Reset"), Theme::font(13, QFont::Normal), Theme::systemRed(), row);
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(m_count);
    layout->addWidget(reset);
    card->addRow(row);
    // Reset goes through the view and does not touch the label; the new number arrives through
    // totalSlapCountChanged like any other count.
    connect(reset, &BorderlessButton::clicked, this, [this] { m_view.resetCount(); });
    connect(&m_view.settings(), &SettingsStore::totalSlapCountChanged, this, &GeneralPage::showCount);
    showCount();
    return card;
}

QWidget* GeneralPage::makeRequirementCard()
{
    auto* card = new GlassCard(this);
    m_requirement = new QLabel(card);
    m_requirement->setObjectName(QStringLiteral("requirement"));
    m_requirement->setWordWrap(true);
    m_requirement->setTextFormat(Qt::RichText);
    m_requirement->setFont(Theme::font(12, QFont::Normal));
    card->addRow(m_requirement);
    connect(
        &m_view.controller(), &SlapController::accelerometerStartFailedChanged, this, &GeneralPage::showRequirement);
    showRequirement();
    return card;
}

// The text is escaped before it is shown as rich text. The guide is escaped too, or a path
// containing "&" would no longer be found in the escaped text. A guide of "/a/b" gets a word
// joiner after each slash.
void GeneralPage::showRequirement()
{
    const QString text = SensorNotice::requirementText(SensorNotice::state(m_view.controller()), m_view.sensorGuide());
    // A path broken at one of its slashes reads as two words: word joiners keep it whole on one line.
    const QString guide = m_view.sensorGuide().toHtmlEscaped();
    QString html = text.toHtmlEscaped();
    // Replacing an empty string would insert the replacement between all the characters, so an
    // empty guide is skipped.
    if (!guide.isEmpty())
        html.replace(guide, QString(guide).replace(QLatin1Char('/'), QStringLiteral("/\u2060")));
    m_requirement->setText(Theme::paragraph(html, Theme::textSecondary()));
    // The accessible name is the original text, free of markup and word joiners.
    m_requirement->setAccessibleName(text);
}

void GeneralPage::showCount()
{
    m_count->setText(QString::number(m_view.settings().totalSlapCount()));
}
