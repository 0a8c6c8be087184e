#include "app/AppDelegate.h"

#include "MenuSnapshot.h"
#include "app/EngineFactory.h"
#include "support/DiagnosticsCapture.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMenu>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// The delegate over the real engine in a temporary HOME, with empty sysfs, /dev and /proc trees (no
// sensors) and a reaction server on a free port.
struct Launched
{
    explicit Launched(const std::function<void(IniUserDefaults&)>& stored = {})
    {
        QDir(home.path()).mkpath(QStringLiteral("root/sys"));
        QDir(home.path()).mkpath(QStringLiteral("root/dev"));
        QDir(home.path()).mkpath(QStringLiteral("root/proc"));
        if (stored) {
            IniUserDefaults defaults(home.configHome());
            stored(defaults);
        }
        const AppDelegate::Environment environment{home.path(),
                                                   home.configHome(),
                                                   home.dataHome(),
                                                   QStringLiteral("/opt/bonkly/bin/bonkly"),
                                                   "/nonexistent",
                                                   0};
        const std::filesystem::path root = (home.path() + "/root").toStdString();
        const EngineFactory::Roots roots{
            root / "sys", root / "dev", root / "proc", EngineFactory::resourceFolder(QStringLiteral("/nonexistent"))};
        delegate = std::make_unique<AppDelegate>(environment, EngineFactory(environment, roots));
        delegate->applicationDidFinishLaunching();
    }
    ~Launched() { delegate->applicationWillTerminate(); }

    QAction* row(const QString& key) const { return delegate->statusMenu().menu()->findChild<QAction*>(key); }
    QStringList menu() const
    {
        QCoreApplication::processEvents();
        return menuSnapshot(*delegate->statusMenu().menu());
    }

    TempHome home;
    DiagnosticsCapture diagnostics;
    std::unique_ptr<AppDelegate> delegate;
};

QByteArray postReaction(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(30000))
        return {};
    const QByteArray body = R"({"event":"Stop","variant":"finished"})";
    socket.write("POST /reaction HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray answer;
    const QDeadlineTimer deadline(30000);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
    }
    return answer + socket.readAll();
}

} // namespace

TEST(AppDelegate, FirstLaunchAppliesTheDefaultsAndLeavesTheServerOff)
{
    Launched app;
    EXPECT_TRUE(app.diagnostics.contains("Codex reaction server stopped"));
    EXPECT_EQ(app.delegate->settings().voicePack().rawValue(), QStringLiteral("sexy"));
    EXPECT_DOUBLE_EQ(app.delegate->slapController().screenShaker().intensityMultiplier(), 1.4);
    EXPECT_DOUBLE_EQ(app.delegate->slapController().screenFlash().intensityMultiplier(), 1.0);
    EXPECT_TRUE(app.menu().contains("[x] Enabled"));
}

TEST(AppDelegate, AStoredPackThatIsGoneGivesWayToTheFirstOnOffer)
{
    Launched app([](IniUserDefaults& defaults) { defaults.setString(QStringLiteral("voicePack"), "gone"); });
    const QString first =
        app.delegate->statusMenu().menu()->findChild<QAction*>("Voice Pack")->menu()->actions().at(0)->objectName();
    EXPECT_EQ(app.delegate->settings().voicePack().rawValue(), first);
    EXPECT_EQ(IniUserDefaults(app.home.configHome()).stringForKey(QStringLiteral("voicePack")), first);
}

TEST(AppDelegate, ARowWritesTheSettingAndTheMenuFollows)
{
    Launched app;
    app.row(QStringLiteral("Screen Shake"))->trigger();
    EXPECT_TRUE(app.delegate->settings().screenShakeEnabled());
    EXPECT_EQ(IniUserDefaults(app.home.configHome()).boolForKey(QStringLiteral("screenShakeEnabled")), true);
    const QStringList rows = app.menu();
    EXPECT_EQ(rows.mid(rows.indexOf("[x] Screen Shake"), 2),
              (QStringList{"[x] Screen Shake", "<slider>   Intensity: = 0.700"}));

    app.delegate->perform(MenuSelector::volumeChanged, 0.29);
    EXPECT_FLOAT_EQ(app.delegate->settings().volume(), 0.29f);
    EXPECT_TRUE(app.menu().contains("<slider> Volume: 29% = 0.290"));

    app.delegate->perform(MenuSelector::selectSensitivity, 9);
    app.delegate->perform(MenuSelector::selectCooldown, QStringLiteral("1.0"));
    EXPECT_EQ(app.delegate->settings().sensitivity(), SensitivityLevel::veryLow) << "out of range: nothing changes";
    EXPECT_DOUBLE_EQ(app.delegate->settings().cooldownInterval(), 0.75) << "wrong type: nothing changes";
}

TEST(AppDelegate, TheMasterSwitchLeavesTheReactionServerRunning)
{
    Launched app([](IniUserDefaults& defaults) { defaults.setBool(QStringLiteral("codexReactionsEnabled"), true); });
    app.row(QStringLiteral("Enabled"))->trigger();
    EXPECT_FALSE(app.delegate->settings().isEnabled());
    EXPECT_TRUE(app.menu().contains("[ ] Disabled"));

    const QByteArray answer = postReaction(app.delegate->codexReactionServer().port());
    EXPECT_TRUE(answer.endsWith("{\"ok\":true}\n")) << answer.toStdString();
    const QDeadlineTimer deadline(30000);
    while (!app.diagnostics.contains(
               "Codex reaction hook=Stop variant=finished pack=developerPain sound=pain_stop_success level=1") &&
           !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(app.diagnostics.contains(
        "Codex reaction hook=Stop variant=finished pack=developerPain sound=pain_stop_success level=1"));
}
