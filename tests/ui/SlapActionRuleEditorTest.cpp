#include "ui/pages/SlapActionRuleEditor.h"

#include "analytics/AnalyticsLite.h"
#include "analytics/NetworkAnalyticsTransport.h"
#include "app/DesktopApplicationChooser.h"
#include "engine/settings/SettingsStore.h"
#include "platform/defaults/IniUserDefaults.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"
#include "ui/controls/Theme.h"
#include "ui/pages/ActionsPage.h"
#include "ui/pages/SlapActionKindMenu.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString fixtureApplications = QStringLiteral(BONKLY_TEST_FIXTURES "/workspace/data-home/applications");

// Stands in for the user in front of the modal chooser: answers with a prepared choice. The entries are
// named by the desktop's own reading.
class ScriptedChooser final : public DesktopApplicationChooser
{
public:
    std::optional<QString> chooseApplication(QWidget* parent) override
    {
        ++runs;
        lastParent = parent;
        return answer;
    }

    std::optional<QString> answer;
    int runs = 0;
    QWidget* lastParent = nullptr;
};

QColor textColour(const QWidget* label)
{
    return label->palette().color(QPalette::WindowText);
}

// The settings of one run of the program: a real store over the INI file of a temporary HOME.
struct ProgramRun
{
    explicit ProgramRun(const TempHome& home)
        : defaults(home.configHome())
        , analytics(std::nullopt, std::make_shared<NetworkAnalyticsTransport>())
        , store(defaults, notifications, analytics)
    {
        QObject::connect(&notifications, &Notifications::settingsChanged, &notifications, [this] { ++posts; });
    }

    IniUserDefaults defaults;
    Notifications notifications;
    AnalyticsLite analytics;
    SettingsStore store;
    int posts = 0;
};

class SlapActionRuleEditorTest : public ::testing::Test
{
protected:
    SlapActionRuleEditorTest() { open(); }

    void open()
    {
        editors.clear();
        window = std::make_unique<QWidget>();
        window->resize(576, 600);
        auto* column = new QVBoxLayout(window.get());
        for (const SlapActionTrigger trigger : allCases<SlapActionTrigger>) {
            auto* editor = new SlapActionRuleEditor(
                trigger, ActionsPage::ruleBinding(program->store, trigger), chooser, window.get());
            column->addWidget(editor);
            editors.append(editor);
        }
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void restart()
    {
        window.reset();
        program.reset();
        program = std::make_unique<ProgramRun>(home);
        open();
    }

    // Opens the kind menu with a click and clicks the item, as the user does.
    void choose(SlapActionRuleEditor* editor, const QString& kindTitle)
    {
        QTest::mouseClick(editor->kindMenu(), Qt::LeftButton);
        QMenu* menu = editor->kindMenu()->openMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QAction* item = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == kindTitle)
                item = action;
        }
        ASSERT_NE(item, nullptr) << kindTitle.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->kindMenu()->openMenu() == nullptr; }));
    }

    QString storedText(const QString& key) const
    {
        program->defaults.flush();
        QFile file(program->defaults.filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString contents = QString::fromUtf8(file.readAll());
        const qsizetype start = contents.indexOf(key + "=");
        return start < 0 ? QString() : contents.mid(start, contents.indexOf('\n', start) - start);
    }

    TempHome home;
    std::unique_ptr<ProgramRun> program = std::make_unique<ProgramRun>(home);
    std::shared_ptr<ScriptedChooser> chooser = std::make_shared<ScriptedChooser>();
    std::unique_ptr<QWidget> window;
    QList<SlapActionRuleEditor*> editors;
};

} // namespace

TEST_F(SlapActionRuleEditorTest, FreshInstallShowsTheDefaultKindsWithTheirTexts)
{
    const struct
    {
        QString title;
        QString subtitle;
        QString kind;
        QString description;
    } expected[] = {
        {"Light slap", "Runs on smaller confirmed taps.", "Do Nothing", "Only Bonkly's sound and effects run."},
        {"Medium slap", "Runs on a normal deliberate slap.", "Do Nothing", "Only Bonkly's sound and effects run."},
        {"Hard slap", "Runs on major impacts.", "Hide All Apps", "Hides visible apps without quitting them."},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].title.toStdString());
        SlapActionRuleEditor* editor = editors[i];
        QStringList labels;
        for (const QLabel* label : editor->findChildren<QLabel*>())
            if (label->isVisible())
                labels << label->text();
        EXPECT_TRUE(labels.contains(expected[i].title));
        EXPECT_TRUE(labels.contains(expected[i].subtitle));
        EXPECT_EQ(editor->kindMenu()->selectedTitle(), expected[i].kind);
        EXPECT_EQ(editor->descriptionLabel()->text(), expected[i].description);
        EXPECT_EQ(textColour(editor->descriptionLabel()), Theme::textSecondary());
        EXPECT_FALSE(editor->applicationRow()->isVisible());
        EXPECT_FALSE(editor->addressField()->isVisible());
    }
    EXPECT_EQ(program->posts, 0);
}

TEST_F(SlapActionRuleEditorTest, MenuListsTheFiveKindsInOrder)
{
    editors[0]->kindMenu()->showPopup();
    QStringList titles;
    for (const QAction* action : editors[0]->kindMenu()->openMenu()->actions()) {
        titles << action->text();
        EXPECT_FALSE(action->isCheckable());
    }
    EXPECT_EQ(titles,
              QStringList({"Do Nothing", "Open Application", "Open Web Page", "Hide All Apps", "Close All Apps"}));
}

TEST_F(SlapActionRuleEditorTest, CloseAllAppsIsRedOnPaleRedUntilAnotherKindIsChosen)
{
    SlapActionRuleEditor* editor = editors[1];
    choose(editor, "Close All Apps");
    EXPECT_EQ(program->store.mediumSlapAction().kind, SlapActionKind::closeAllAppsDangerous);
    EXPECT_EQ(editor->kindMenu()->selectedTitle(), "Close All Apps");
    EXPECT_EQ(editor->descriptionLabel()->text(), "Quits visible apps. Unsaved documents may ask first.");
    const QColor red = QColor::fromRgbF(1.0f, 0.23f, 0.19f);
    const QColor paleRed = QColor::fromRgbF(1.0f, 0.92f, 0.92f);
    EXPECT_EQ(textColour(editor->descriptionLabel()), red);
    EXPECT_EQ(editor->kindMenu()->tone().label, red);
    EXPECT_EQ(editor->kindMenu()->tone().chevron, red);
    // The pill as drawn: its fill beside the text.
    const QImage pill = editor->kindMenu()->grab().toImage();
    const QPoint insidePadding(int(4 * pill.devicePixelRatio()), pill.height() / 2);
    EXPECT_EQ(pill.pixel(insidePadding), paleRed.rgb());

    choose(editor, "Hide All Apps");
    EXPECT_EQ(textColour(editor->descriptionLabel()), Theme::textSecondary());
    EXPECT_EQ(editor->kindMenu()->tone().label, Theme::textPrimary());
    EXPECT_EQ(editor->kindMenu()->tone().chevron, Theme::textSecondary());
    EXPECT_EQ(editor->kindMenu()->grab().toImage().pixel(insidePadding), Theme::controlFill().rgb());
}

TEST_F(SlapActionRuleEditorTest, OpenApplicationShowsTheChosenEntrysTranslatedName)
{
    const QByteArray savedLanguage = qgetenv("LANG");
    qputenv("LANG", "de_AT.UTF-8");
    SlapActionRuleEditor* editor = editors[0];
    choose(editor, "Open Application");
    EXPECT_TRUE(editor->applicationRow()->isVisible());
    EXPECT_FALSE(editor->addressField()->isVisible());
    EXPECT_EQ(editor->applicationNameText(), "Choose app");
    EXPECT_EQ(textColour(editor->applicationNameLabel()), Theme::textSecondary());
    EXPECT_EQ(editor->chooseButton()->text(), "Choose");

    const struct
    {
        QString file;
        QString name;
    } choices[] = {
        {"org.example.Editor.desktop", "Texteditor für Österreich"},
        {"nameless.desktop", "nameless"},
        {"gone.desktop", "gone"},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.file.toStdString());
        chooser->answer = fixtureApplications + "/" + choice.file;
        const int posts = program->posts;
        QTest::mouseClick(editor->chooseButton(), Qt::LeftButton);
        EXPECT_EQ(chooser->lastParent, window.get());
        EXPECT_EQ(program->posts, posts + 1);
        EXPECT_EQ(program->store.lightSlapAction(),
                  (SlapActionRule{SlapActionKind::openApplication, *chooser->answer, QString()}));
        EXPECT_EQ(editor->applicationNameText(), choice.name);
        EXPECT_EQ(textColour(editor->applicationNameLabel()), Theme::textPrimary());
    }
    qputenv("LANG", savedLanguage);
}

TEST_F(SlapActionRuleEditorTest, CancellingTheChooserWritesNothing)
{
    SlapActionRuleEditor* editor = editors[2];
    choose(editor, "Open Application");
    const int posts = program->posts;
    const QString stored = storedText("hardSlapAction");
    chooser->answer = std::nullopt;
    QTest::mouseClick(editor->chooseButton(), Qt::LeftButton);
    EXPECT_EQ(chooser->runs, 1);
    EXPECT_EQ(program->posts, posts);
    EXPECT_EQ(storedText("hardSlapAction"), stored);
    EXPECT_EQ(editor->applicationNameText(), "Choose app");
}

TEST_F(SlapActionRuleEditorTest, EveryKeystrokeWritesTheWholeRule)
{
    SlapActionRuleEditor* editor = editors[0];
    choose(editor, "Open Web Page");
    ASSERT_TRUE(editor->addressField()->isVisible());
    EXPECT_FALSE(editor->applicationRow()->isVisible());
    EXPECT_EQ(editor->addressField()->placeholderText(), "https://example.com");
    QTest::mouseClick(editor->addressField(), Qt::LeftButton);
    const int posts = program->posts;
    QStringList seen;
    QObject spy;
    QObject::connect(&program->notifications, &Notifications::settingsChanged, &spy, [&] {
        seen << program->store.lightSlapAction().websiteURL;
    });
    QTest::keyClicks(editor->addressField(), " a.io/x");
    EXPECT_EQ(program->posts, posts + 7);
    EXPECT_EQ(seen, QStringList({" ", " a", " a.", " a.i", " a.io", " a.io/", " a.io/x"}));
    EXPECT_EQ(editor->addressField()->text(), " a.io/x");
    EXPECT_EQ(editor->addressField()->cursorPosition(), 7);
    QTest::keyClick(editor->addressField(), Qt::Key_Home);
    QTest::keyClick(editor->addressField(), Qt::Key_Delete);
    EXPECT_EQ(program->store.lightSlapAction().websiteURL, "a.io/x");
    EXPECT_EQ(editor->addressField()->cursorPosition(), 0);
}

TEST_F(SlapActionRuleEditorTest, SwitchingTheKindKeepsTheAddressAndThePath)
{
    SlapActionRuleEditor* editor = editors[1];
    choose(editor, "Open Application");
    chooser->answer = fixtureApplications + "/nameless.desktop";
    QTest::mouseClick(editor->chooseButton(), Qt::LeftButton);
    choose(editor, "Open Web Page");
    QTest::keyClicks(editor->addressField(), "example.org");
    choose(editor, "Do Nothing");
    EXPECT_FALSE(editor->addressField()->isVisible());
    EXPECT_FALSE(editor->applicationRow()->isVisible());
    EXPECT_EQ(program->store.mediumSlapAction(),
              (SlapActionRule{SlapActionKind::none, *chooser->answer, QStringLiteral("example.org")}));

    choose(editor, "Open Web Page");
    EXPECT_TRUE(editor->addressField()->isVisible());
    EXPECT_EQ(editor->addressField()->text(), "example.org");
    choose(editor, "Open Application");
    EXPECT_EQ(editor->applicationNameText(), "nameless");
}

TEST_F(SlapActionRuleEditorTest, StoredRuleReadsBackAfterARestart)
{
    choose(editors[2], "Open Web Page");
    QTest::keyClicks(editors[2]->addressField(), "https://example.net/x?q=\"a b\"");
    choose(editors[0], "Close All Apps");
    EXPECT_TRUE(storedText("hardSlapAction").contains("openWebsite"));

    restart();
    EXPECT_EQ(
        program->store.hardSlapAction(),
        (SlapActionRule{SlapActionKind::openWebsite, QString(), QStringLiteral("https://example.net/x?q=\"a b\"")}));
    EXPECT_EQ(editors[2]->kindMenu()->selectedTitle(), "Open Web Page");
    EXPECT_EQ(editors[2]->addressField()->text(), "https://example.net/x?q=\"a b\"");
    EXPECT_EQ(editors[0]->kindMenu()->selectedTitle(), "Close All Apps");
    EXPECT_EQ(editors[1]->kindMenu()->selectedTitle(), "Do Nothing");
}

TEST_F(SlapActionRuleEditorTest, ShowsARuleChangedElsewhere)
{
    program->store.setLightSlapAction({SlapActionKind::openWebsite, {}, QStringLiteral("example.com/elsewhere")});
    EXPECT_EQ(editors[0]->kindMenu()->selectedTitle(), "Open Web Page");
    EXPECT_TRUE(editors[0]->addressField()->isVisible());
    EXPECT_EQ(editors[0]->addressField()->text(), "example.com/elsewhere");
}

TEST_F(SlapActionRuleEditorTest, LongNameEndsInAnEllipsisOnOneLine)
{
    const QString name = QString("Application With A Name Far Too Long ").repeated(4).trimmed();
    chooser->answer = home.writeFile(".local/share/applications/long.desktop",
                                     ("[Desktop Entry]\nType=Application\nExec=long\nName=" + name + "\n").toUtf8());
    SlapActionRuleEditor* editor = editors[0];
    choose(editor, "Open Application");
    QTest::mouseClick(editor->chooseButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->applicationNameLabel()->text().endsWith(u'…'); }));
    EXPECT_EQ(editor->applicationNameText(), name);
    const QLabel* label = editor->applicationNameLabel();
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
    EXPECT_LE(editor->chooseButton()->geometry().right(), editor->width());
    EXPECT_EQ(window->width(), 576);
}
