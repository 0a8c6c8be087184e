#pragma once

#include "agent/CodexHookInstallState.h"

#include <QString>
#include <QWidget>

class BonklyControlsView;
class HookStatusDot;
class QLabel;
class SecondaryGlassButton;

// The Codex tab: the reaction server's switch, the agent sound pack (not yet choosable), the hook's
// state, a test reaction, and installing and removing the hook with the outcome in the "Codex Reactions"
// alert. The hook's state is read from the agent's configuration through the view's own installer when the
// page is shown, the window activated, the page's own action done or the file changed. Main thread.
class CodexPage final : public QWidget
{
    Q_OBJECT

public:
    explicit CodexPage(BonklyControlsView& view, QWidget* parent = nullptr);

    static QString statusText(CodexHookInstallState state);

    // The page's three actions, as its buttons run them.
    void testCurrentPack();
    void installHook();
    void removeHook();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeStatusCard();
    QWidget* makeActionCard();
    QWidget* makeSoundPackRow(QWidget* parent);
    QWidget* makeHookRow(QWidget* parent);
    void showHookState();

    BonklyControlsView& m_view;
    HookStatusDot* m_dot = nullptr;
    QLabel* m_status = nullptr;
    SecondaryGlassButton* m_removeButton = nullptr;
};
