/*
 * Edits the action for one slap trigger through a shared binding. Every edit, whether a kind, a
 * path or an address, copies the bound rule, changes one field and writes the copy back. The
 * binding's observer then calls render, which brings the widgets in line with the rule. So the
 * edit handlers leave the widgets alone, and a change made elsewhere shows up the same way. The
 * full application name and its path are cached beside the rule, because the label itself may hold
 * only a shortened name.
 */
#include "ui/pages/SlapActionRuleEditor.h"

#include "ui/controls/Divider.h"
#include "ui/controls/Theme.h"
#include "ui/pages/ApplicationChooser.h"
#include "ui/pages/SlapActionKindMenu.h"
#include "ui/pages/SlapActionKindTexts.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// HexRgb yields #rrggbb without alpha, so a translucent theme colour would come out opaque in the
// style sheets.
QString css(const QColor& colour)
{
    return colour.name(QColor::HexRgb);
}

QPushButton* makeBorderlessButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(Theme::font(13, QFont::Normal));
    button->setCursor(Qt::PointingHandCursor);
    // darker(140) divides the colour's brightness by 1.4, so an HSV value of 210 drops to 150
    // while the button is held down.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; color: %1; }"
                                         "QPushButton:pressed { color: %2; }")
                              .arg(css(Theme::accent()), css(Theme::accent().darker(140))));
    return button;
}

QLineEdit* makeAddressField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setFont(Theme::font(12, QFont::Normal));
    // An address on a domain kept for documentation, so the example leads nowhere real.
    field->setPlaceholderText(QStringLiteral("https://example.com"));
    field->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 5px; padding: 3px 6px;"
                       " background: white; color: %2; }"
                       "QLineEdit:focus { border: 1px solid %3; }")
            .arg(css(Theme::cardBorder().darker(110)), css(Theme::textPrimary()), css(Theme::accent())));
    // The placeholder has its own palette role, so its colour is set apart from the text colour in
    // the style sheet.
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, Theme::textTertiary());
    field->setPalette(palette);
    return field;
}

} // namespace

SlapActionRuleEditor::SlapActionRuleEditor(SlapActionTrigger trigger,
                                           Binding<SlapActionRule> rule,
                                           std::shared_ptr<ApplicationChooser> chooser,
                                           QWidget* parent)
    : QWidget(parent)
    , m_trigger(trigger)
    , m_rule(std::move(rule))
    , m_chooser(std::move(chooser))
    , m_kindMenu(new SlapActionKindMenu(this))
    , m_description(Theme::label({}, Theme::font(12, QFont::Normal), Theme::textSecondary(), this))
    , m_applicationDivider(new Divider(this))
    , m_applicationName(Theme::label({}, Theme::font(12.5, QFont::Medium), Theme::textSecondary(), this))
    , m_chooseButton(makeBorderlessButton(QStringLiteral("Choose"), this))
    , m_addressDivider(new Divider(this))
    , m_addressField(makeAddressField(this))
{
    m_description->setWordWrap(true);
    // Built here and not in the initialiser list: it lays out m_applicationName and
    // m_chooseButton, which are declared after m_applicationRow and so are not set until the list
    // has run.
    m_applicationRow = makeApplicationRow();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(makeHeader());
    column->addWidget(m_description);
    column->addWidget(m_applicationDivider);
    column->addWidget(m_applicationRow);
    column->addWidget(m_addressDivider);
    column->addWidget(m_addressField);

    connect(m_kindMenu, &SlapActionKindMenu::kindChosen, this, &SlapActionRuleEditor::selectKind);
    connect(m_chooseButton, &QPushButton::clicked, this, &SlapActionRuleEditor::chooseApplication);
    // textEdited fires for typing but not for setText, so the text that render puts in the field
    // is not written back as a new edit.
    connect(m_addressField, &QLineEdit::textEdited, this, [this](const QString& text) {
        SlapActionRule edited = m_rule.value();
        edited.websiteURL = text;
        m_rule.setValue(edited);
    });
    m_rule.observe(this, [this] { render(); });
    // Fills the widgets from the rule as it stands now, without waiting for a first change.
    render();
}

// Adding m_kindMenu to the row makes header its parent, though the constructor created it as a
// child of the editor.
QWidget* SlapActionRuleEditor::makeHeader()
{
    auto* header = new QWidget(this);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    texts->addWidget(
        Theme::label(QString::fromLatin1(title(m_trigger)), Theme::rowTitleFont(), Theme::textPrimary(), header));
    texts->addWidget(Theme::label(subtitle(m_trigger), Theme::font(12, QFont::Normal), Theme::textSecondary(), header));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addLayout(texts);
    row->addStretch(1);
    row->addWidget(m_kindMenu, 0, Qt::AlignTop);
    // setAlignment finds only layouts already in the row, so it has to follow addLayout.
    row->setAlignment(texts, Qt::AlignTop);
    return header;
}

QWidget* SlapActionRuleEditor::makeApplicationRow()
{
    auto* rowWidget = new QWidget(this);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // One line: a long name ends in an ellipsis at the row's width rather than widening the page.
    m_applicationName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_applicationName->installEventFilter(this);
    row->addWidget(m_applicationName, 1, Qt::AlignVCenter);
    row->addWidget(m_chooseButton, 0, Qt::AlignVCenter);
    return rowWidget;
}

// Only the kind is replaced, so a user who goes from a web page to hiding apps and back finds the
// address still there.
void SlapActionRuleEditor::selectKind(SlapActionKind kind)
{
    SlapActionRule edited = m_rule.value();
    edited.kind = kind;
    m_rule.setValue(edited);
}

void SlapActionRuleEditor::chooseApplication()
{
    const std::optional<QString> path = m_chooser->chooseApplication(window());
    if (!path)
        return;
    // Read after the modal chooser: the rule may have changed while it was open.
    SlapActionRule edited = m_rule.value();
    edited.applicationPath = *path;
    m_rule.setValue(edited);
}

// The chooser is asked only when there is a path, and it may have no name to give; both cases fall
// back to the rule's own display name.
QString SlapActionRuleEditor::applicationName(const SlapActionRule& rule) const
{
    if (rule.applicationPath.isEmpty())
        return rule.applicationDisplayName();
    return m_chooser->applicationName(rule.applicationPath).value_or(rule.applicationDisplayName());
}

QString SlapActionRuleEditor::subtitle(SlapActionTrigger trigger)
{
    switch (trigger) {
    case SlapActionTrigger::light:
        return QStringLiteral("Runs on smaller confirmed taps.");
    case SlapActionTrigger::medium:
        return QStringLiteral("Runs on a normal deliberate slap.");
    case SlapActionTrigger::hard:
        return QStringLiteral("Runs on major impacts.");
    }
    return {};
}

// The label already has its new width when the filter sees the resize. Passing the event on lets
// the label handle it as usual.
bool SlapActionRuleEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_applicationName && event->type() == QEvent::Resize)
        elideApplicationName();
    return QWidget::eventFilter(watched, event);
}

// Shortens from the stored full name, not from the label's text, so letters cut in a narrow row
// return when it widens.
void SlapActionRuleEditor::elideApplicationName()
{
    const QFontMetrics metrics(m_applicationName->font());
    m_applicationName->setText(metrics.elidedText(m_applicationNameText, Qt::ElideRight, m_applicationName->width()));
}

void SlapActionRuleEditor::render()
{
    const SlapActionRule rule = m_rule.value();
    const bool dangerous = rule.kind == SlapActionKind::closeAllAppsDangerous;
    m_kindMenu->setKind(rule.kind);
    m_description->setText(summary(rule.kind));
    Theme::setTextColour(m_description, dangerous ? Theme::dangerRed() : Theme::textSecondary());

    const bool showsApplication = rule.kind == SlapActionKind::openApplication;
    m_applicationDivider->setVisible(showsApplication);
    m_applicationRow->setVisible(showsApplication);
    // A rule changes on every keystroke in the address field: the desktop entry is read once per path.
    if (m_applicationNamePath != rule.applicationPath) {
        m_applicationNamePath = rule.applicationPath;
        // m_applicationNamePath starts as nullopt, which differs even from an empty path, so the
        // first render always resolves a name.
        m_applicationNameText = applicationName(rule);
        elideApplicationName();
    }
    m_applicationName->setToolTip(rule.applicationPath);
    Theme::setTextColour(m_applicationName,
                         rule.applicationPath.isEmpty() ? Theme::textSecondary() : Theme::textPrimary());

    const bool showsAddress = rule.kind == SlapActionKind::openWebsite;
    m_addressDivider->setVisible(showsAddress);
    m_addressField->setVisible(showsAddress);
    // Setting the same text again would move the cursor to the end while the user types.
    if (m_addressField->text() != rule.websiteURL)
        m_addressField->setText(rule.websiteURL);
}
