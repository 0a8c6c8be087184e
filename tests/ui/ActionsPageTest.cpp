/*
 * Drives the Actions page through a real controls view and checks what reaches the settings. The
 * fixture seeds a rule for the medium trigger, a stub chooser replaces the application dialog, and
 * clicking an editor's button then carries the stub's path into the stored rule. The stub must be
 * in the context's services before the view is built from that context.
 */
#include "ui/pages/ActionsPage.h"

#include "DashboardFixture.h"
#include "app/DesktopApplicationChooser.h"
#include "ui/pages/BonklyControlsView.h"
#include "ui/pages/SlapActionKindMenu.h"
#include "ui/pages/SlapActionRuleEditor.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Answers with one fixed path without opening a dialog, and keeps the parent widgets it was given
// so the test can see who asked.
class AnsweringChooser final : public DesktopApplicationChooser
{
public:
    std::optional<QString> chooseApplication(QWidget* parent) override
    {
        parents << parent;
        return QStringLiteral("/usr/share/applications/org.example.Viewer.desktop");
    }

    QList<QWidget*> parents;
};

} // namespace

TEST(ActionsPage, ShowsOneEditorPerForceLevelWithTheDashboardsChooser)
{
    // The seeded rule names a kind but no application.
    DashboardFixture fixture(
        [](IniUserDefaults& defaults) { defaults.setText("mediumSlapAction", R"({"kind":"openApplication"})"); });
    auto chooser = std::make_shared<AnsweringChooser>();
    fixture.context().services.applicationChooser = chooser;
    BonklyControlsView view(fixture.context(), AppTab::actions);
    view.resize(576, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.headingText(), "Actions");

    auto* page = qobject_cast<ActionsPage*>(view.page(AppTab::actions));
    ASSERT_NE(page, nullptr);
    const QList<SlapActionRuleEditor*> editors = page->findChildren<SlapActionRuleEditor*>();
    ASSERT_EQ(editors.size(), 3);
    // Starting at -1 lets the first editor sit at 0. After that, a strictly growing top proves
    // that the editors are stacked in trigger order.
    int previousTop = -1;
    for (const SlapActionTrigger trigger : allCases<SlapActionTrigger>) {
        SlapActionRuleEditor* editor = page->editor(trigger);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->trigger(), trigger);
        EXPECT_GT(editor->geometry().top(), previousTop);
        previousTop = editor->geometry().top();
    }
    // Undecodable rule data reads as the default rule of its trigger.
    EXPECT_EQ(page->editor(SlapActionTrigger::medium)->kindMenu()->selectedTitle(), "Do Nothing");

    SlapActionRuleEditor* hard = page->editor(SlapActionTrigger::hard);
    hard->selectKind(SlapActionKind::openApplication);
    QTest::mouseClick(hard->chooseButton(), Qt::LeftButton);
    // One entry shows that the click asked once, and that the parent was the top-level window
    // rather than the editor.
    EXPECT_EQ(chooser->parents, QList<QWidget*>{view.window()});
    EXPECT_EQ(fixture.settings().hardSlapAction().applicationPath,
              "/usr/share/applications/org.example.Viewer.desktop");
    EXPECT_EQ(hard->applicationNameText(), "org.example.Viewer");
}
