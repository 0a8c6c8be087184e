/*
 * Builds a row of texts beside a switch and keeps no on/off state of its own, since isOn reads the
 * switch. A flip request is passed on as isOnEdited without touching the switch here; with bind it
 * reaches the binding, whose observer then calls setIsOn. The subtitle label is created when a
 * text is first given and later hidden, not deleted.
 */
#include "ui/controls/CustomToggle.h"

#include "ui/controls/Theme.h"
#include "ui/controls/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    QLabel* label = Theme::label(text, font, colour, parent);
    QPalette palette = label->palette();
    // The disabled look of the whole row: the texts fade with the switch.
    QColor faded = colour;
    faded.setAlphaF(0.5);
    // Only the Disabled group changes, so Qt picks the faded colour by itself when the row or a
    // parent is disabled.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, faded);
    label->setPalette(palette);
    return label;
}

} // namespace

CustomToggle::CustomToggle(const QString& title, const std::optional<QString>& subtitle, QWidget* parent)
    : QWidget(parent)
    , m_title(makeLabel(title, Theme::rowTitleFont(), Theme::textPrimary(), this))
    , m_texts(new QVBoxLayout)
    , m_switch(new ToggleSwitch(this))
{
    m_texts->setSpacing(3);
    m_texts->setContentsMargins(0, 0, 0, 0);
    m_texts->addWidget(m_title);
    // Has to follow the title's addWidget, or a subtitle would land above the title.
    setSubtitle(subtitle);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addLayout(m_texts, 1);
    row->addSpacing(16);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    m_switch->setAccessibleName(title);
    connect(m_switch, &ToggleSwitch::flipRequested, this, &CustomToggle::isOnEdited);
}

bool CustomToggle::isOn() const
{
    return m_switch->isChecked();
}

void CustomToggle::setIsOn(bool isOn)
{
    m_switch->setChecked(isOn);
}

QString CustomToggle::title() const
{
    return m_title->text();
}

std::optional<QString> CustomToggle::subtitle() const
{
    // isHidden tells whether the label itself was hidden; isVisible would also be false while the
    // window is not yet shown.
    if (!m_subtitle || m_subtitle->isHidden())
        return std::nullopt;
    return m_subtitle->text();
}

void CustomToggle::setSubtitle(const std::optional<QString>& subtitle)
{
    if (!subtitle) {
        if (m_subtitle)
            m_subtitle->hide();
        return;
    }
    if (!m_subtitle) {
        m_subtitle = makeLabel(QString(), Theme::font(12, QFont::Normal), Theme::textSecondary(), this);
        m_subtitle->setWordWrap(true);
        m_texts->addWidget(m_subtitle);
    }
    m_subtitle->setText(*subtitle);
    // Undoes an earlier hide, and also shows a label made while the row is already on screen,
    // which Qt starts hidden.
    m_subtitle->show();
}

// The lambdas hold copies of the binding, so the caller's object may go away. A further call adds
// connections without dropping the old ones, so bind a row once.
void CustomToggle::bind(const Binding<bool>& isOn)
{
    setIsOn(isOn.value());
    isOn.observe(this, [this, isOn] { setIsOn(isOn.value()); });
    connect(this, &CustomToggle::isOnEdited, this, [isOn](bool value) { isOn.setValue(value); });
}
