/*
 * Tests the settings store with a real INI file, real Qt signals and a loopback analytics server.
 * A test opens a store, assigns through its setters or properties, then checks three outcomes: the
 * property's own signal, the messages on the notification centre, and the text on disk. The disk
 * check goes through a copy of the file in another folder, after a flush. Tests that need earlier
 * content write it with storeTexts before calling open().
 */
#include "engine/settings/SettingsStore.h"

#include "analytics/AnalyticsLite.h"
#include "analytics/NetworkAnalyticsTransport.h"
#include "platform/defaults/IniUserDefaults.h"
#include "support/HttpCaptureServer.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

// The analytics transport runs on this thread's event loop, so waiting must keep the loop turning.
bool waitForRequests(const HttpCaptureServer& server, int count)
{
    QDeadlineTimer deadline(30000);
    while (server.requests().size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return server.requests().size() >= count;
}

const SlapActionRule noAction{SlapActionKind::none, {}, {}};
const SlapActionRule hideApps{SlapActionKind::hideAllApps, {}, {}};

// A store over a real INI file in a temporary config folder, posting to its own notification centre and
// sending analytics to a loopback server.
class SettingsStoreTest : public ::testing::Test
{
protected:
    SettingsStoreTest()
        : analytics(AnalyticsLite::Configuration("key", endpoint(), 1, std::nullopt),
                    std::make_shared<NetworkAnalyticsTransport>())
    {
        QObject::connect(&notifications, &Notifications::settingsChanged, &notifications, [this](SettingsStore* s) {
            posted.append("settingsChanged");
            // The message must carry the store under test. A second store built on the same
            // centre, as the rereading tests do, would fail here if merely loading it posted a
            // change.
            EXPECT_EQ(s, store.get());
        });
        QObject::connect(&notifications, &Notifications::onboardingCompleted, &notifications, [this] {
            posted.append("onboardingCompleted");
        });
    }

    QUrl endpoint() const { return QUrl("http://127.0.0.1:" + QString::number(server.port()) + "/api/v1/events"); }
    QString iniPath() const { return config.path() + "/Bonkly/Bonkly.ini"; }

    // Stores texts as another run of the program would have left them.
    void storeTexts(const QList<QPair<QString, QString>>& texts)
    {
        // Writes raw texts under raw keys, bypassing the store, so a test can plant values that
        // its setters would not produce.
        IniUserDefaults earlier(config.path());
        for (const auto& [key, text] : texts)
            earlier.setText(key, text);
    }

    SettingsStore& open()
    {
        // A further call replaces both objects, and references returned earlier are then no longer
        // valid. The new store reads the file as it is at that moment.
        defaults = std::make_unique<IniUserDefaults>(config.path());
        store = std::make_unique<SettingsStore>(*defaults, notifications, analytics);
        return *store;
    }

    // What a later process reads: the file as it is on disk once the writes made so far are saved, opened
    // from another folder so no cache helps.
    std::unique_ptr<IniUserDefaults> reopenedCopy()
    {
        if (defaults)
            defaults->flush();
        // Replacing the folder deletes the previous one, so an object returned by an earlier call
        // loses its file. Finish with one copy before asking for the next.
        copy = std::make_unique<QTemporaryDir>();
        QDir().mkpath(copy->path() + "/Bonkly");
        QFile::remove(copy->path() + "/Bonkly/Bonkly.ini");
        EXPECT_TRUE(QFile::copy(iniPath(), copy->path() + "/Bonkly/Bonkly.ini"));
        return std::make_unique<IniUserDefaults>(copy->path());
    }

    // The server comes before the analytics, whose initialiser asks it for its port. The store
    // comes after the defaults, the notification centre and the analytics it was built on, and so
    // is destroyed before them.
    HttpCaptureServer server;
    QTemporaryDir config;
    std::unique_ptr<QTemporaryDir> copy;
    Notifications notifications;
    AnalyticsLite analytics;
    std::unique_ptr<IniUserDefaults> defaults;
    std::unique_ptr<SettingsStore> store;
    QStringList posted;
};

} // namespace

TEST_F(SettingsStoreTest, FreshStoreHoldsTheDefaultsAndWritesNothing)
{
    const SettingsStore& s = open();
    EXPECT_TRUE(s.isEnabled());
    EXPECT_EQ(s.voicePack(), VoicePack("sexy"));
    EXPECT_EQ(s.sensitivity(), SensitivityLevel::veryLow);
    EXPECT_EQ(s.cooldownInterval(), 0.75);
    EXPECT_TRUE(s.dynamicVolume());
    EXPECT_EQ(s.totalSlapCount(), 0);
    EXPECT_TRUE(s.showCountInMenuBar());
    EXPECT_FALSE(s.launchAtLogin());
    EXPECT_FALSE(s.screenFlashEnabled());
    EXPECT_FALSE(s.usbMoanerEnabled());
    EXPECT_FALSE(s.lidAngleSensorEnabled());
    EXPECT_EQ(s.lidAngleSensitivity(), LidAngleSensitivity::gentle);
    EXPECT_FALSE(s.screenShakeEnabled());
    EXPECT_FALSE(s.brightnessFlashEnabled());
    EXPECT_TRUE(s.hapticFeedbackEnabled());
    EXPECT_FALSE(s.codexReactionsEnabled());
    EXPECT_EQ(s.codexSoundPack(), CodexSoundPackID::developerPain);
    EXPECT_EQ(s.lightSlapAction(), noAction);
    EXPECT_EQ(s.mediumSlapAction(), noAction);
    EXPECT_EQ(s.hardSlapAction(), hideApps);
    EXPECT_EQ(s.rule(SlapActionTrigger::hard), hideApps);
    EXPECT_EQ(s.shakeIntensity(), 0.7);
    EXPECT_EQ(s.brightnessFlashIntensity(), 0.5);
    EXPECT_EQ(s.screenFlashIntensity(), 0.5);
    EXPECT_EQ(s.hapticIntensity(), 0.7);
    EXPECT_EQ(s.volume(), 0.8f);
    EXPECT_FALSE(s.onboardingComplete());
    // Loading must not write the defaults back, so after all the reads above there is still no
    // file.
    EXPECT_FALSE(QFileInfo::exists(iniPath()));
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(SettingsStoreTest, StoredTextsAreReadByEachSettingsRules)
{
    // A count too large for 64 bits is held at this limit instead of falling back to 0: the
    // twenty-digit text reads as 9223372036854775807. Text that is no number does give 0.
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    struct Case
    {
        const char* property;
        // The key can differ from the property name: cooldownInterval is stored under "cooldown".
        // The row that stores "2" under "cooldownInterval" therefore still reads the default 0.75.
        QString key;
        QString stored;
        // Numbers are not forced into a sensible range: a cooldown of -3, a shake of -2 and a
        // volume of 1.5 are read as stored. Text that gives no finite value falls back to the
        // default, including 1e40 for the volume, which is beyond the range of a float.
        QVariant read;
    };
    // A stored rule is taken whole or not at all. An extra field such as "note" is ignored, but an
    // unknown kind or a missing websiteURL drops the entire rule, and the trigger's own default
    // takes its place: hideAllApps for hard, none for light.
    const auto rule = [](SlapActionKind kind, const QString& path, const QString& url) {
        return QVariant::fromValue(SlapActionRule{kind, path, url});
    };
    // Choices stored as numbers have two fallbacks. A number outside the list, such as 7 or -1,
    // gives medium, while text that is no number gives the property's default, veryLow for the
    // sensitivity. Sound pack names must match in case, so "HorrorGlitch" falls back to
    // developerPain. A voice pack name is kept as it stands, except that an empty one gives the
    // default.
    const Case cases[] = {
        {"sensitivity", "sensitivity", "7", QVariant::fromValue(SensitivityLevel::medium)},
        {"sensitivity", "sensitivity", "-1", QVariant::fromValue(SensitivityLevel::medium)},
        {"sensitivity", "sensitivity", "4", QVariant::fromValue(SensitivityLevel::veryHigh)},
        {"sensitivity", "sensitivity", "high", QVariant::fromValue(SensitivityLevel::veryLow)},
        {"lidAngleSensitivity", "lidAngleSensitivity", "3", QVariant::fromValue(LidAngleSensitivity::medium)},
        {"lidAngleSensitivity", "lidAngleSensitivity", "2", QVariant::fromValue(LidAngleSensitivity::dramatic)},
        {"cooldownInterval", "cooldown", "0.5", 0.5},
        {"cooldownInterval", "cooldown", "-3", -3.0},
        {"cooldownInterval", "cooldown", "inf", 0.75},
        {"cooldownInterval", "cooldown", "nan", 0.75},
        {"cooldownInterval", "cooldownInterval", "2", 0.75},
        {"voicePack", "voicePack", "", QVariant::fromValue(VoicePack("sexy"))},
        {"voicePack", "voicePack", "Gone Pack", QVariant::fromValue(VoicePack("Gone Pack"))},
        {"codexSoundPack", "codexSoundPack", "horrorGlitch", QVariant::fromValue(CodexSoundPackID::horrorGlitch)},
        {"codexSoundPack", "codexSoundPack", "HorrorGlitch", QVariant::fromValue(CodexSoundPackID::developerPain)},
        {"isEnabled", "isEnabled", "yes", true},
        {"isEnabled", "isEnabled", "false", false},
        {"hapticFeedbackEnabled", "hapticFeedbackEnabled", "0", false},
        {"volume", "volume", "1.5", 1.5f},
        {"volume", "volume", "1e40", 0.8f},
        {"shakeIntensity", "shakeIntensity", "-2", -2.0},
        {"totalSlapCount", "totalSlapCount", "123456789012", qint64(123456789012)},
        {"totalSlapCount", "totalSlapCount", "99999999999999999999", largest},
        {"totalSlapCount", "totalSlapCount", "many", qint64(0)},
        {"hardSlapAction",
         "hardSlapAction",
         R"({"kind":"openWebsite","applicationPath":"","websiteURL":"x","note":1})",
         rule(SlapActionKind::openWebsite, "", "x")},
        {"hardSlapAction",
         "hardSlapAction",
         R"({"kind":"explode","applicationPath":"","websiteURL":""})",
         rule(SlapActionKind::hideAllApps, "", "")},
        {"lightSlapAction",
         "lightSlapAction",
         R"({"kind":"openApplication","applicationPath":"/a.desktop"})",
         rule(SlapActionKind::none, "", "")},
        {"mediumSlapAction",
         "mediumSlapAction",
         R"({"kind":"openApplication","applicationPath":"/a.desktop","websiteURL":""})",
         rule(SlapActionKind::openApplication, "/a.desktop", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property + (" = " + c.stored).toStdString());
        // Removes what the previous round left and makes the same folder anew, so each row is read
        // from a file holding its one key alone.
        config.remove();
        ASSERT_TRUE(QDir().mkpath(config.path()));
        storeTexts({{c.key, c.stored}});
        EXPECT_EQ(open().property(c.property), c.read);
    }
}

TEST_F(SettingsStoreTest, EveryAssignmentIsWrittenAtOnceAndAnnouncedOnce)
{
    struct Case
    {
        const char* property;
        QVariant value;
        QString key;
        QString stored;
    };
    const SlapActionRule site{SlapActionKind::openWebsite, "/usr/bin/x", "example.com"};
    // The fields are in alphabetical order because QJsonObject sorts its keys, and the comparison
    // is by text.
    const QString siteJson = R"({"applicationPath":"/usr/bin/x","kind":"openWebsite","websiteURL":"example.com"})";
    // Numbers are stored as the shortest text that reads back to the same value: 0.1 + 0.2 needs
    // all of 0.30000000000000004, while the float 0.3f is written as 0.3 and not with the digits
    // it would have as a double. The onboarding row assigns false because true would post a second
    // message and upset the count of one per assignment.
    const Case cases[] = {
        {"isEnabled", false, "isEnabled", "false"},
        {"voicePack", QVariant::fromValue(VoicePack("sexy - british")), "voicePack", "sexy - british"},
        {"sensitivity", QVariant::fromValue(SensitivityLevel::high), "sensitivity", "3"},
        {"cooldownInterval", 0.35, "cooldown", "0.35"},
        {"dynamicVolume", false, "dynamicVolume", "false"},
        {"totalSlapCount", qint64(42), "totalSlapCount", "42"},
        {"showCountInMenuBar", false, "showCountInMenuBar", "false"},
        {"launchAtLogin", true, "launchAtLogin", "true"},
        {"screenFlashEnabled", true, "screenFlashEnabled", "true"},
        {"usbMoanerEnabled", true, "usbMoanerEnabled", "true"},
        {"lidAngleSensorEnabled", true, "lidAngleSensorEnabled", "true"},
        {"lidAngleSensitivity", QVariant::fromValue(LidAngleSensitivity::dramatic), "lidAngleSensitivity", "2"},
        {"screenShakeEnabled", true, "screenShakeEnabled", "true"},
        {"brightnessFlashEnabled", true, "brightnessFlashEnabled", "true"},
        {"hapticFeedbackEnabled", false, "hapticFeedbackEnabled", "false"},
        {"codexReactionsEnabled", true, "codexReactionsEnabled", "true"},
        {"codexSoundPack", QVariant::fromValue(CodexSoundPackID::cyberpunkHacker), "codexSoundPack", "cyberpunkHacker"},
        {"lightSlapAction", QVariant::fromValue(site), "lightSlapAction", siteJson},
        {"mediumSlapAction", QVariant::fromValue(site), "mediumSlapAction", siteJson},
        {"hardSlapAction", QVariant::fromValue(noAction), "hardSlapAction", QString::fromUtf8(noAction.toJson())},
        {"shakeIntensity", 0.1 + 0.2, "shakeIntensity", "0.30000000000000004"},
        {"brightnessFlashIntensity", 1.25, "brightnessFlashIntensity", "1.25"},
        {"screenFlashIntensity", 0.0, "screenFlashIntensity", "0"},
        {"hapticIntensity", 0.9, "hapticIntensity", "0.9"},
        {"volume", 0.3f, "volume", "0.3"},
        {"onboardingComplete", false, "onboardingComplete", "false"},
    };
    SettingsStore& s = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        // The slap count is the exception: its own signal fires, but nothing is posted to the
        // notification centre.
        const bool announced = c.key != "totalSlapCount";
        const QMetaProperty property = s.metaObject()->property(s.metaObject()->indexOfProperty(c.property));
        // Made anew for each property, so its count starts at 0 and can be compared with the round
        // number.
        QSignalSpy changed(&s, property.notifySignal());
        posted.clear();
        for (int round = 1; round <= 2; ++round) { // repeating the value is an assignment all the same
            ASSERT_TRUE(property.write(&s, c.value));
            EXPECT_EQ(changed.count(), round);
            EXPECT_EQ(posted.size(), announced ? round : 0);
        }
        EXPECT_EQ(s.property(c.property), c.value);
        // Compares the text on disk, not the value, so a change of key or format shows up even if
        // the store could still read its own output.
        EXPECT_EQ(reopenedCopy()->textForKey(c.key), c.stored);
    }
    // A later run reads every value back exactly.
    std::unique_ptr<IniUserDefaults> later = reopenedCopy();
    // Loads all the rows from one file, which also shows that no assignment overwrote the key of
    // another.
    const SettingsStore reread(*later, notifications, analytics);
    for (const Case& c : cases)
        EXPECT_EQ(reread.property(c.property), c.value) << c.property;
}

TEST_F(SettingsStoreTest, CompletingOnboardingAnnouncesItAndRecordsTheEvent)
{
    SettingsStore& s = open();
    s.setOnboardingComplete(true);
    // The general message comes first, then the one for onboarding.
    EXPECT_EQ(posted, QStringList({"settingsChanged", "onboardingCompleted"}));
    ASSERT_TRUE(waitForRequests(server, 1));
    // The request body is an object whose "events" array holds the batch, here a single event.
    const QJsonArray events = QJsonDocument::fromJson(server.requests().at(0).body).object().value("events").toArray();
    ASSERT_EQ(events.size(), 1);
    const QJsonObject event = events.at(0).toObject();
    EXPECT_EQ(event.value("event_name").toString(), "onboarding_completed");
    EXPECT_TRUE(event.contains("occurred_at"));
    // The event goes out without an identifier for the user or the session; the fields must be
    // absent, not merely empty.
    EXPECT_FALSE(event.contains("user_anon_id"));
    EXPECT_FALSE(event.contains("session_id"));

    posted.clear();
    s.setOnboardingComplete(false);
    EXPECT_EQ(posted, QStringList({"settingsChanged"}));
    s.setOnboardingComplete(true);
    // The list was not cleared after the false, so the first entry belongs to that assignment and
    // the other two to this one.
    EXPECT_EQ(posted, QStringList({"settingsChanged", "settingsChanged", "onboardingCompleted"}));
    // Each completion sends the event again; the false in between sent nothing.
    ASSERT_TRUE(waitForRequests(server, 2));
    // Waiting ends at two or more requests, so the exact number is checked separately.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(SettingsStoreTest, SlapCountIsWrittenSilentlyAndSaturates)
{
    SettingsStore& s = open();
    QSignalSpy changed(&s, &SettingsStore::totalSlapCountChanged);
    s.incrementTotalSlapCount();
    s.incrementTotalSlapCount();
    // Each increment is saved by itself; no other call is needed before the copy is read.
    EXPECT_EQ(reopenedCopy()->integerForKey("totalSlapCount"), 2);
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    s.setTotalSlapCount(largest);
    // At the limit the increment must leave the value alone, since adding 1 would overflow a
    // signed 64-bit integer.
    s.incrementTotalSlapCount();
    EXPECT_EQ(s.totalSlapCount(), largest);
    EXPECT_EQ(reopenedCopy()->integerForKey("totalSlapCount"), largest);
    // Two increments, one assignment and the increment at the limit, which signals although the
    // value stays the same.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(SettingsStoreTest, SaveRuleWritesUnderTheGivenKeyWithoutChangingTheProperty)
{
    SettingsStore& s = open();
    const SlapActionRule quit{SlapActionKind::closeAllAppsDangerous, {}, {}};
    // The key is passed separately from the rule, and the rule is written there without going
    // through the property. The change is still posted once.
    s.saveRule(quit, "hardSlapAction");
    EXPECT_EQ(posted, QStringList({"settingsChanged"}));
    // The open store keeps its old rule in memory, here the default.
    EXPECT_EQ(s.hardSlapAction(), hideApps);
    std::unique_ptr<IniUserDefaults> later = reopenedCopy();
    // A store loaded from the file afterwards does see the saved rule, so the two differ until the
    // settings are read again.
    EXPECT_EQ(SettingsStore(*later, notifications, analytics).rule(SlapActionTrigger::hard), quit);
}
