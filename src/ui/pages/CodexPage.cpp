/*
 * Shows whether the Codex hook is installed and offers to install, remove or test it. The page
 * keeps no copy of the hook state: `showHookState` asks the installer each time and sets the dot,
 * text and Remove button together. Configuration changes, message changes, showing the page and
 * returning to its window all lead to that one method. The buttons act through the view's shared
 * hook actions, and install and remove report their outcome through the view's message alert.
 */
#include "ui/pages/CodexPage.h"

#include "agent/CodexHookInstaller.h"
#include "engine/settings/SettingsStore.h"
#include "ui/controls/CustomToggle.h"
#include "ui/controls/GlassButton.h"
#include "ui/controls/GlassCard.h"
#include "ui/controls/HookStatusDot.h"
#include "ui/controls/SecondaryGlassButton.h"
#include "ui/controls/Theme.h"
#include "ui/pages/BonklyControlsView.h"
#include "ui/pages/PathWatch.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Clears the margins and spacing that the style would otherwise add, so rows set their own gaps.
// The layout is installed on `row`, which then owns it.
QHBoxLayout* rowLayout(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

CodexPage::CodexPage(BonklyControlsView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(12);
    // Both cards must exist before `showHookState` first runs: the first creates the dot and
    // status label, the second the Remove button, and that method uses all three without a null
    // check.
    page->addWidget(makeStatusCard());
    page->addWidget(makeActionCard());
    // The state is the agent's configuration file's: read again when it changes (an install from the tray
    // menu, an edit elsewhere) while the page is on screen, and when the page is shown.
    auto* configuration = new PathWatch(m_view.codexInstaller().configPath(), this);
    connect(configuration, &PathWatch::changed, this, [this] {
        if (isVisible())
            showHookState();
    });
    // Setting a message and dismissing its alert both change the message, so the state is read
    // again at each.
    connect(&m_view, &BonklyControlsView::codexMessageChanged, this, &CodexPage::showHookState);
    showHookState();
}

QString CodexPage::statusText(CodexHookInstallState state)
{
    switch (state) {
    case CodexHookInstallState::installed:
        return QStringLiteral("Installed");
    case CodexHookInstallState::notInstalled:
        return QStringLiteral("Not installed");
    case CodexHookInstallState::customHooksPresent:
        return QStringLiteral("Custom hooks detected");
    }
    // Reached only by a value outside the enum; the status label would then be blank.
    return {};
}

QWidget* CodexPage::makeStatusCard()
{
    auto* card = new GlassCard(this);
    auto* toggle = new CustomToggle(QStringLiteral("Enable reaction server"), std::nullopt, card);
    // Bound to the same setting that a successful install and a test reaction switch on, so the
    // server can be enabled from three places on this page.
    toggle->bind(Binding<bool>::property(m_view.settings(), "codexReactionsEnabled"));
    card->addRow(toggle);
    card->addDivider();
    card->addRow(makeSoundPackRow(card));
    card->addDivider();
    card->addRow(makeHookRow(card));
    return card;
}

QWidget* CodexPage::makeSoundPackRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    QHBoxLayout* layout = rowLayout(row);
    QColor faded = Theme::textPrimary();
    // Half opacity marks the row as inactive; it holds only labels and no control to operate.
    faded.setAlphaF(0.5);
    QLabel* label = Theme::label(QStringLiteral("Sound pack"), Theme::rowTitleFont(), faded, row);
    QLabel* badge =
        Theme::label(QStringLiteral("Coming Soon"), Theme::font(11, QFont::DemiBold), Theme::textSecondary(), row);
    badge->setObjectName(QStringLiteral("comingSoon"));
    // `%1` takes the fill and `%2` the text colour. Both are read once, when the row is built.
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; padding: 5px 10px; color: %2; }")
                             .arg(Theme::controlFill().name(), Theme::textSecondary().name()));
    layout->addWidget(label, 0, Qt::AlignVCenter);
    // The fixed 16 is the smallest gap between title and badge; the stretch after it takes up any
    // further width and pushes the badge to the right edge.
    layout->addSpacing(16);
    layout->addStretch(1);
    layout->addWidget(badge, 0, Qt::AlignVCenter);
    return row;
}

QWidget* CodexPage::makeHookRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    QHBoxLayout* layout = rowLayout(row);
    m_dot = new HookStatusDot(row);
    // Starts empty; `showHookState` supplies the text at the end of the constructor.
    m_status = Theme::label(QString(), Theme::font(12.5, QFont::Medium), Theme::textSecondary(), row);
    m_status->setObjectName(QStringLiteral("hookStatus"));
    layout->addWidget(Theme::label(QStringLiteral("Codex hook"), Theme::rowTitleFont(), Theme::textPrimary(), row),
                      0,
                      Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(m_dot, 0, Qt::AlignVCenter);
    layout->addSpacing(5);
    layout->addWidget(m_status, 0, Qt::AlignVCenter);
    return row;
}

QWidget* CodexPage::makeActionCard()
{
    auto* card = new GlassCard(this);
    auto* test = new GlassButton(QStringLiteral("Test Current Pack"), QStringLiteral("play.circle"), card);
    card->addRow(test);
    auto* buttons = new QWidget(card);
    QHBoxLayout* layout = rowLayout(buttons);
    // Replaces the zero spacing from `rowLayout`, which would leave the two buttons touching.
    layout->setSpacing(10);
    auto* install =
        new SecondaryGlassButton(QStringLiteral("Install Hook"), QStringLiteral("bolt.badge.automatic"), buttons);
    // Kept as a member, unlike the other buttons, because its enabled state follows the hook
    // state.
    m_removeButton = new SecondaryGlassButton(QStringLiteral("Remove Hook"), QStringLiteral("xmark.circle"), buttons);
    layout->addWidget(install);
    layout->addWidget(m_removeButton);
    card->addRow(buttons);
    connect(test, &QPushButton::clicked, this, &CodexPage::testCurrentPack);
    connect(install, &QPushButton::clicked, this, &CodexPage::installHook);
    connect(m_removeButton, &QPushButton::clicked, this, &CodexPage::removeHook);
    return card;
}

void CodexPage::testCurrentPack()
{
    // With reactions off, this also switches the stored setting on, and it stays on after the
    // test; the reaction then goes out 350 ms later. Passing the page as context drops a pending
    // send if the page is destroyed first.
    m_view.codexHookActions().sendTestReaction(this);
}

void CodexPage::installHook()
{
    // The returned optional holds an error, so a value means failure. On success the action has
    // also enabled the reaction server, which a failed install leaves as it was.
    if (const auto error = m_view.codexHookActions().install())
        m_view.setCodexMessage(error->errorDescription());
    else
        m_view.setCodexMessage(
            QStringLiteral("Installed. Open a new Codex thread or restart Codex so it reviews and loads the hook."));
    // A new message already causes a refresh through `codexMessageChanged`, but the view ignores a
    // message equal to the current one. This call keeps the state current in that case too.
    showHookState();
}

void CodexPage::removeHook()
{
    // Removal touches only the hook: the reaction server setting keeps its value, so an enabled
    // server stays enabled.
    if (const auto error = m_view.codexHookActions().remove())
        m_view.setCodexMessage(error->errorDescription());
    else
        m_view.setCodexMessage(
            QStringLiteral("Removed. Open a new Codex thread or restart Codex for the change to fully apply."));
    showHookState();
}

void CodexPage::showEvent(QShowEvent* event)
{
    // Catches up on configuration changes that the watcher's handler skipped while the page was
    // hidden.
    showHookState();
    QWidget::showEvent(event);
}

// Qt sends the activation event both when the window gains and when it loses activation;
// `isActiveWindow()` lets only the gain through.
void CodexPage::changeEvent(QEvent* event)
{
    // Back in the window after editing the configuration elsewhere: read it again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        showHookState();
    QWidget::changeEvent(event);
}

void CodexPage::showHookState()
{
    // Read once, so the dot, the text and the button cannot disagree within one refresh.
    const CodexHookInstallState state = m_view.codexInstaller().installState();
    // Green is for an installed hook alone; a missing hook and custom hooks are both orange, and
    // only the text tells them apart.
    m_dot->setColour(state == CodexHookInstallState::installed ? Theme::systemGreen() : Theme::systemOrange());
    m_status->setText(statusText(state));
    // With custom hooks detected the button stays disabled, just as it does when no hook is
    // installed.
    m_removeButton->setEnabled(state == CodexHookInstallState::installed);
}
