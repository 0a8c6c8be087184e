/*
 * Pins down the JSON that events, property values and notifications are written to and read from,
 * and how ingest responses and client errors are read and described. Everything runs in memory,
 * mostly as tables of cases. Expected objects go through parse(), so spacing and member order in
 * the literals do not matter; where the exact bytes count, the test looks at the request body
 * itself.
 */
#include "analytics/AnalyticsEvent.h"
#include "analytics/AnalyticsLiteError.h"
#include "analytics/IngestRequest.h"
#include "analytics/IngestResponse.h"
#include "support/QtPrinters.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The milliseconds are not zero, so a writer or reader that loses the fraction is noticed.
const QDateTime sampleTime(QDate(2024, 5, 17), QTime(8, 3, 9, 250), Qt::UTC);

// Text that does not parse gives an empty object without reporting an error.
QJsonObject parse(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

AnalyticsEvent named(const QString& name)
{
    return AnalyticsEvent({.eventName = name, .occurredAt = sampleTime});
}

// Left without its closing brace, so a test can append another member before adding the brace.
const QByteArray fullResponse = R"({"accepted":50,"dropped":0,"notifications_requested":1,
    "notifications_created":1,"notifications_blocked":0,"overage_notifications":0,"estimated_overage_cents":0,
    "dispatch_requested":true)";

} // namespace

TEST(AnalyticsEvent, WritesOnlyPresentMembersAndFlattensTheNotification)
{
    struct Case
    {
        const char* name;
        AnalyticsEvent event;
        QByteArray json;
        // False where writing loses something. An empty notification writes no members, so it
        // reads back as absent and the events differ.
        bool readsBackEqual = true;
    };
    AnalyticsEvent titleAndSound = named("slap_detected");
    titleAndSound.notification = NotificationOptions{"Ouch", {}, {}, "default"};
    AnalyticsEvent everything({.eventName = "usb_moan_triggered",
                               .occurredAt = sampleTime,
                               .userAnonID = "anon",
                               .sessionID = "session",
                               .metadata = {{"count", 3}},
                               .dedupeKey = "key",
                               .notification = NotificationOptions{"T", "B", "D", "S"}});
    const Case cases[] = {
        {"bare",
         named("session_started"),
         R"({"event_name":"session_started","occurred_at":"2024-05-17T08:03:09.250Z","properties":{}})"},
        {"title and sound",
         titleAndSound,
         R"({"event_name":"slap_detected","occurred_at":"2024-05-17T08:03:09.250Z","properties":{},
             "notification_title":"Ouch","sound":"default"})"},
        {"no time, empty notification",
         AnalyticsEvent({.eventName = "lid_reaction_triggered", .notification = NotificationOptions{}}),
         R"({"event_name":"lid_reaction_triggered","properties":{}})",
         false},
        {"every field",
         everything,
         R"({"event_name":"usb_moan_triggered","occurred_at":"2024-05-17T08:03:09.250Z","user_anon_id":"anon",
             "session_id":"session","properties":{"count":3},"dedupe_key":"key","notification_title":"T",
             "notification_body":"B","notification_description":"D","sound":"S"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares whole objects, so a member that should have been left out fails the case just
        // like a missing one.
        EXPECT_EQ(c.event.toJson(), parse(c.json));
        if (c.readsBackEqual) {
            EXPECT_EQ(AnalyticsEvent::fromJson(c.event.toJson()), c.event);
        }
    }
}

TEST(AnalyticsEvent, WritesEachPropertyAsABareScalar)
{
    AnalyticsEvent event = named("slap_detected");
    // This integer is 2^53 + 1, which a double cannot hold; passing through one would turn the
    // final 3 into a 2. The properties are also given out of order, while the expected text has
    // them sorted by key.
    event.metadata = {{"count", qint64(9007199254740993LL)},
                      {"nothing", nullptr},
                      {"force", 0.25},
                      {"severity", "MAJOR_SHOCK"},
                      {"dynamic", true}};
    const QByteArray body = IngestRequest{{event}}.toJson();

    // None of the values contains a space, so a space could only come from indented output.
    EXPECT_FALSE(body.contains(' '));
    EXPECT_TRUE(body.startsWith(R"({"events":[{)"));
    EXPECT_TRUE(body.contains(R"("properties":{"count":9007199254740993,"dynamic":true,"force":0.25,)"
                              R"("nothing":null,"severity":"MAJOR_SHOCK"})"))
        << body.constData();
}

TEST(AnalyticsEvent, WritesTheTimeInUtcWithMilliseconds)
{
    // 10:03:09.005 at two hours ahead of UTC is 08:03:09.005Z. The 5 milliseconds must be padded
    // to three digits.
    const QDateTime local(QDate(2024, 5, 17), QTime(10, 3, 9, 5), QTimeZone(2 * 3600));
    AnalyticsEvent event = named("session_started");
    event.occurredAt = local;

    EXPECT_EQ(event.toJson().value("occurred_at").toString(), "2024-05-17T08:03:09.005Z");
}

// Reading forgives an unusable time and unknown members, but a missing name or a member of the
// wrong type rejects the whole event.
TEST(AnalyticsEvent, ReadsLeniently)
{
    struct Case
    {
        const char* name;
        QByteArray json;
        bool reads;
        bool hasTime;
    };
    // A time without a fraction counts as unusable, so the event is read without one. The case
    // with an offset means the same instant as sampleTime: 10:03:09.250 less two hours is
    // 08:03:09.250 UTC.
    const Case cases[] = {
        {"no fractional seconds", R"({"event_name":"a","occurred_at":"2024-05-17T08:03:09Z"})", true, false},
        {"not a date", R"({"event_name":"a","occurred_at":"yesterday"})", true, false},
        {"with offset", R"({"event_name":"a","occurred_at":"2024-05-17T10:03:09.250+02:00"})", true, true},
        {"unknown members", R"({"event_name":"a","colour":"red"})", true, false},
        {"no name", R"({"properties":{}})", false, false},
        {"name of the wrong type", R"({"event_name":7})", false, false},
        {"session of the wrong type", R"({"event_name":"a","session_id":1})", false, false},
        {"array property", R"({"event_name":"a","properties":{"x":[1]}})", false, false},
        {"sound of the wrong type", R"({"event_name":"a","sound":true})", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<AnalyticsEvent> event = AnalyticsEvent::fromJson(parse(c.json));
        ASSERT_EQ(event.has_value(), c.reads);
        if (event) {
            EXPECT_EQ(event->occurredAt.has_value(), c.hasTime);
            // An absent time falls back to sampleTime and passes; a present one has to be that
            // instant.
            EXPECT_EQ(event->occurredAt.value_or(sampleTime), sampleTime);
            EXPECT_TRUE(event->metadata.isEmpty());
            EXPECT_FALSE(event->notification.has_value());
        }
    }
}

TEST(AnalyticsValue, ReadsTheFirstCaseThatFits)
{
    struct Case
    {
        const char* json;
        std::optional<AnalyticsValue> value;
    };
    const Case cases[] = {
        {"null", AnalyticsValue(nullptr)},
        {"true", AnalyticsValue(true)},
        {"17", AnalyticsValue(17)},
        {"3.0", AnalyticsValue(3)},
        {"-9223372036854775808", AnalyticsValue(std::numeric_limits<qint64>::min())},
        {"9223372036854775808", AnalyticsValue(9223372036854775808.0)},
        {"1.5", AnalyticsValue(1.5)},
        {"\"17\"", AnalyticsValue("17")},
        {"[1]", std::nullopt},
        {"{}", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Wrapped in an object because parse() returns only objects, while most cases are bare
        // scalars.
        const QJsonValue json = parse(QByteArray(R"({"v":)") + c.json + "}").value("v");
        EXPECT_EQ(AnalyticsValue::fromJson(json), c.value);
    }
    // JSON has no notation for NaN or infinity, so such values can exist in memory but must be
    // recognised before writing.
    EXPECT_FALSE(AnalyticsValue(std::nan("")).isEncodable());
    EXPECT_FALSE(AnalyticsValue(-INFINITY).isEncodable());
}

// On its own a notification uses the short member names, unlike the prefixed ones it gets inside
// an event. Absent members are left out, and one of the wrong type rejects the whole value.
TEST(NotificationOptions, RoundTripsItsOwnForm)
{
    const NotificationOptions options{"Title", {}, "Description", {}};
    EXPECT_EQ(options.toJson(), parse(R"({"title":"Title","description":"Description"})"));
    EXPECT_EQ(NotificationOptions::fromJson(options.toJson()), options);
    EXPECT_FALSE(NotificationOptions::fromJson(parse(R"({"body":5})")).has_value());
}

TEST(IngestResponse, ReadsTheDispatchRequestIdWithoutFailing)
{
    struct Case
    {
        const char* member;
        std::optional<QString> id;
    };
    // A text is taken as it is and a whole number is turned into text. Anything else, or no member
    // at all, leaves the id empty while the rest of the response is still read.
    const Case cases[] = {
        {R"(,"dispatch_request_id":"abc")", "abc"},
        {R"(,"dispatch_request_id":17)", "17"},
        {R"(,"dispatch_request_id":1.5)", std::nullopt},
        {R"(,"dispatch_request_id":true)", std::nullopt},
        {R"(,"dispatch_request_id":null)", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        QString error;
        const std::optional<IngestResponse> response = IngestResponse::fromJson(fullResponse + c.member + "}", error);
        ASSERT_TRUE(response.has_value()) << error.toStdString();
        EXPECT_EQ(response->accepted, 50);
        EXPECT_TRUE(response->dispatchRequested);
        EXPECT_EQ(response->dispatchRequestID, c.id);
    }
}

TEST(IngestResponse, FailsWithoutARequiredMember)
{
    struct Case
    {
        const char* name;
        QByteArray body;
    };
    // Renames the member, so the body stays valid JSON and only the required name is missing.
    QByteArray noDispatch = fullResponse;
    noDispatch.replace(R"("dispatch_requested")", R"("dispatch")");
    QByteArray fractional = fullResponse;
    // A count of 0.5 must be refused, not rounded.
    fractional.replace(R"("dropped":0)", R"("dropped":0.5)");
    const Case cases[] = {
        {"no dispatch_requested", noDispatch + "}"},
        {"fractional count", fractional + "}"},
        {"not JSON", "<html>oops</html>"},
        {"an array", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(IngestResponse::fromJson(c.body, error).has_value());
        // A failed read must also give its reason through the error argument.
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(AnalyticsLiteError, DescribesEachCase)
{
    struct Case
    {
        AnalyticsLiteError error;
        QString description;
    };
    // An absent message gives the standard text with the status code, while an empty one is kept
    // and gives an empty description.
    const Case cases[] = {
        {AnalyticsLiteError::invalidConfiguration("apiKey is required"), "apiKey is required"},
        {AnalyticsLiteError::invalidEvent("eventName is required"), "eventName is required"},
        {AnalyticsLiteError::invalidBatchSize(300),
         "A single ingest request can contain at most 250 events. Received 300."},
        {AnalyticsLiteError::httpStatus(503, std::nullopt), "Ingest request failed with HTTP 503."},
        {AnalyticsLiteError::httpStatus(-1, std::nullopt), "Ingest request failed with HTTP -1."},
        {AnalyticsLiteError::httpStatus(500, QString("")), ""},
        {AnalyticsLiteError::httpStatus(500, QString("quota exceeded")), "quota exceeded"},
        {AnalyticsLiteError::notConfigured(), "AnalyticsLite has not been configured."},
        {AnalyticsLiteError::emptyResponse(), "The ingest endpoint returned an empty response."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description.toStdString());
        EXPECT_EQ(c.error.errorDescription(), c.description);
    }
    // The two errors share a status, so comparison has to tell an empty message from an absent
    // one.
    EXPECT_NE(AnalyticsLiteError::httpStatus(500, QString("")), AnalyticsLiteError::httpStatus(500, std::nullopt));
}
