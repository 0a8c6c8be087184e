/*
 * Runs AnalyticsLite against local HTTP servers that record requests and play back scripted
 * responses. Most tests go through trackAndWait, which turns the event loop until the completion
 * reports, and then compare the recorded requests as lists of event names. An event that leaves
 * the batch short completes with neither a response nor a failure, while the one that fills it
 * reports the outcome of the upload. Events of a failed request go out again with a later upload,
 * so the order of scripted responses and tracked events decides what each request holds. Where
 * requests outnumber the scripted responses, the tests count on the last response being repeated.
 */
#include "analytics/AnalyticsLite.h"

#include "analytics/NetworkAnalyticsTransport.h"
#include "support/HttpCaptureServer.h"
#include "support/QtMessageCapture.h"
#include "support/QtPrinters.h"
#include "support/SelfSignedCertificate.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>
#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const QString apiKey = "bk_test_0123456789";
// The count stays 1 however many events a request carries, so what was really sent has to be read
// from the recorded requests.
const QByteArray acceptedBody = R"({"accepted":1,"dropped":0,"notifications_requested":0,"notifications_created":0,
    "notifications_blocked":0,"overage_notifications":0,"estimated_overage_cents":0,"dispatch_requested":false,
    "dispatch_request_id":null})";
const HttpCaptureServer::Response accepted{200, acceptedBody};
const HttpCaptureServer::Response serverError{500, R"({"error":"ingest is down"})"};

// Leaves the time unset, so the sent JSON has no occurred_at and can be compared whole.
AnalyticsEvent event(const QString& name)
{
    return AnalyticsEvent({.eventName = name});
}

// Turns the event loop until the completion is called; a result that is already there ends the
// wait at once. A time-out is recorded as a test failure and an empty result is returned, so the
// caller still runs on.
AnalyticsResult trackAndWait(AnalyticsLite& client, AnalyticsEvent tracked)
{
    std::optional<AnalyticsResult> result;
    client.track(std::move(tracked), [&result](const AnalyticsResult& r) { result = r; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000)) << "track never completed";
    return result.value_or(AnalyticsResult{});
}

// An empty text stands for no failure, which lets one table column hold both accepted and refused
// cases.
QString failureText(const AnalyticsResult& result)
{
    return result.failure ? result.failure->description() : QString();
}

// A body that is not a JSON object, or has no events array, gives an empty array, so the mismatch
// appears in the comparison of the caller.
QJsonArray eventsOf(const HttpCaptureServer::Request& request)
{
    return QJsonDocument::fromJson(request.body).object().value("events").toArray();
}

QStringList namesOf(const HttpCaptureServer::Request& request)
{
    QStringList names;
    for (const QJsonValue& sent : eventsOf(request))
        names.append(sent.toObject().value("event_name").toString());
    return names;
}

// Keeps one inner list per request, so a comparison checks the batch boundaries as well as the
// order of events.
QList<QStringList> namesOf(const QList<HttpCaptureServer::Request>& requests)
{
    QList<QStringList> names;
    for (const HttpCaptureServer::Request& request : requests)
        names.append(namesOf(request));
    return names;
}

// The network transport with its outcomes held back until the test lets them through, in the order it picks.
class HeldReplies : public AnalyticsTransport
{
public:
    void post(Request request, Completion completion) override
    {
        // The request itself goes out at once; only its outcome is held back. The server therefore
        // sees all requests before the client learns how any held one ended.
        m_network.post(std::move(request), [this, completion = std::move(completion)](Reply reply) {
            if (!m_isHolding)
                return completion(std::move(reply));
            // The lambda is not mutable, so its completion is const and gets copied here. Entries
            // stand in the order in which the replies came in.
            m_held.emplace_back(std::move(reply), completion);
        });
    }

    size_t heldCount() const { return m_held.size(); }

    // Delivers the held outcomes in the order of their requests, and every later one at once.
    void releaseInOrder()
    {
        // Holding ends before the loop, so the outcome of a post made from inside a completion is
        // not added to the held ones. Moving the list out leaves the member empty, and a second
        // call delivers nothing twice.
        m_isHolding = false;
        for (auto& [reply, completion] : std::exchange(m_held, {}))
            completion(std::move(reply));
    }

private:
    NetworkAnalyticsTransport m_network;
    bool m_isHolding = true;
    std::vector<std::pair<Reply, Completion>> m_held;
};

class AnalyticsLiteTest : public ::testing::Test
{
protected:
    // Plain http is accepted here because the host is the loopback address; the same scheme is
    // refused for another host.
    QUrl endpoint() const { return QUrl("http://127.0.0.1:" + QString::number(server.port()) + "/api/v1/events"); }

    // Each call makes a client with a transport of its own, while all clients of a test upload to
    // the same recording server.
    std::unique_ptr<AnalyticsLite> client(int maxBatchSize, std::optional<NotificationOptions> defaults = {})
    {
        return std::make_unique<AnalyticsLite>(AnalyticsLite::Configuration(apiKey, endpoint(), maxBatchSize, defaults),
                                               std::make_shared<NetworkAnalyticsTransport>());
    }

    // The fixture is built anew for each test, so the recorded requests start out empty.
    HttpCaptureServer server;
};

} // namespace

// Each case first tracks an event that must be refused, then configures the same client properly
// and tracks another. If the refused event had been kept, it would appear in the request of the
// second one.
TEST_F(AnalyticsLiteTest, RefusesEveryEventWithoutAUsableConfiguration)
{
    struct Case
    {
        const char* name;
        std::optional<QString> key; // absent: never configured
        QUrl endpoint;
        QString failure;
    };
    server.setResponses({accepted});
    const QUrl loopback = endpoint();
    // The blank key includes an ideographic space, so the check has to know Unicode whitespace,
    // not just ASCII. A line break inside the key could start a header of its own, as the key is
    // sent in the Authorization header.
    const Case cases[] = {
        {"not configured", std::nullopt, loopback, "AnalyticsLite has not been configured."},
        {"empty key", "", loopback, "apiKey is required"},
        {"blank key", " \n\t\u3000 ", loopback, "apiKey is required"},
        {"header injection", apiKey + "\r\nX-Injected: 1", loopback, "apiKey must not contain control characters"},
        {"plain http to another host",
         apiKey,
         QUrl("http://ingest.example.com/api/v1/events"),
         "endpoint must be an https address"},
        {"no base address", apiKey, AnalyticsLite::ingestURL(QUrl()), "endpoint must be an https address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalyticsLite lite(std::nullopt, std::make_shared<NetworkAnalyticsTransport>());
        // Without a key configure() is not called at all, which is a different state from being
        // configured with an empty key.
        if (c.key)
            lite.configure(*c.key, c.endpoint, 1, std::nullopt);
        const AnalyticsResult refused = trackAndWait(lite, event("refused"));
        ASSERT_TRUE(refused.failure.has_value());
        ASSERT_TRUE(refused.failure->clientError().has_value());
        EXPECT_EQ(refused.failure->description(), c.failure);
        // Matters for the key with a line break: the message names the problem without repeating
        // the key.
        EXPECT_FALSE(refused.failure->description().contains(apiKey));

        lite.configure(apiKey, loopback, 1, std::nullopt);
        // The server is shared by all cases, so earlier requests are skipped. In the third case,
        // for example, two are already recorded and mid(2) leaves just the new one.
        const qsizetype before = server.requests().size();
        EXPECT_FALSE(trackAndWait(lite, event("accepted")).failure.has_value());
        const QList<HttpCaptureServer::Request> requests = server.requests().mid(before);
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(namesOf(requests[0]), QStringList{"accepted"}) << "the refused event was buffered";
    }
}

// The client checks an event when it is tracked, not when it is uploaded: failures arrive here
// although no request is ever sent.
TEST_F(AnalyticsLiteTest, ValidatesTrimmedTextsCountedInCharacters)
{
    const QString a120(120, 'a');
    // This emoji and the flag below each take two code points and four UTF-16 units but count as
    // one character. In the case that combines them, 118 letters plus both make 120 characters
    // although QString::size() is 126, while 120 letters plus one emoji make 121 and are refused.
    const QString thumbsUp = QString::fromUtf8("\U0001F44D\U0001F3FD");
    const QString flag = QString::fromUtf8("\U0001F1EB\U0001F1F7");
    struct Case
    {
        const char* name;
        std::function<void(AnalyticsEvent&)> change;
        QString failure; // empty: accepted
    };
    // The refused lengths lie one past each limit: 121 for the name and title, 257 for userAnonID,
    // 281 for the body and 81 for the sound. Padding does not count, so 120 letters with two
    // spaces on either side still pass.
    const Case cases[] = {
        {"blank name", [](AnalyticsEvent& e) { e.eventName = "   "; }, "eventName is required"},
        {"120 characters", [&](AnalyticsEvent& e) { e.eventName = a120; }, ""},
        {"121 characters",
         [&](AnalyticsEvent& e) { e.eventName = a120 + "a"; },
         "eventName must be 120 characters or fewer"},
        {"padded 120", [&](AnalyticsEvent& e) { e.eventName = "  " + a120 + "  "; }, ""},
        {"flag and skin tone count once",
         [&](AnalyticsEvent& e) { e.eventName = a120.left(118) + flag + thumbsUp; },
         ""},
        {"emoji past the limit",
         [&](AnalyticsEvent& e) { e.eventName = a120 + thumbsUp; },
         "eventName must be 120 characters or fewer"},
        {"blank userAnonID", [](AnalyticsEvent& e) { e.userAnonID = "  "; }, "userAnonID cannot be empty"},
        {"long userAnonID",
         [](AnalyticsEvent& e) { e.userAnonID = QString(257, 'u'); },
         "userAnonID must be 256 characters or fewer"},
        {"longest sessionID", [](AnalyticsEvent& e) { e.sessionID = QString(256, 's'); }, ""},
        {"empty dedupeKey", [](AnalyticsEvent& e) { e.dedupeKey = ""; }, "dedupeKey cannot be empty"},
        {"long title",
         [](AnalyticsEvent& e) {
             e.notification = NotificationOptions{QString(121, 't'), {}, {}, {}};
         },
         "notification title must be 120 characters or fewer"},
        {"long body",
         [](AnalyticsEvent& e) {
             e.notification = NotificationOptions{{}, QString(281, 'b'), {}, {}};
         },
         "notification body must be 280 characters or fewer"},
        {"blank description",
         [](AnalyticsEvent& e) {
             e.notification = NotificationOptions{{}, {}, "\n", {}};
         },
         "notification description cannot be empty"},
        {"long sound",
         [](AnalyticsEvent& e) {
             e.notification = NotificationOptions{{}, {}, {}, QString(81, 's')};
         },
         "notification sound must be 80 characters or fewer"},
        {"name checked first",
         [](AnalyticsEvent& e) {
             // Both members are invalid, so the reported text shows which check runs first.
             e.eventName = "";
             e.userAnonID = "";
         },
         "eventName is required"},
        {"NaN property",
         [](AnalyticsEvent& e) {
             e.metadata = {{"force", std::nan("")}};
         },
         "metadata force must be a finite number"},
        {"infinite property",
         [](AnalyticsEvent& e) {
             // The first property is valid, so the message has to name the one at fault and not
             // simply the first key.
             e.metadata = {{"ok", 1.5}, {"speed", INFINITY}};
         },
         "metadata speed must be a finite number"},
    };
    // The 17 cases cannot fill a batch of 50, and only four of them are accepted, so no upload
    // starts.
    const auto lite = client(50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalyticsEvent tracked = event("slap_detected");
        c.change(tracked);
        EXPECT_EQ(failureText(trackAndWait(*lite, tracked)), c.failure);
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// The default notification is merged member by member: what the event sets itself wins, and the
// default supplies the rest.
TEST_F(AnalyticsLiteTest, DefaultNotificationFillsOnlyTheGaps)
{
    server.setResponses({accepted});
    const auto lite = client(2, NotificationOptions{"Bonkly Alert", "A slap was detected!", {}, "default"});
    AnalyticsEvent ownTitle = event("with_title");
    ownTitle.notification = NotificationOptions{"Custom", {}, {}, {}};
    // With a batch size of 2 this event is only buffered; the next one triggers the upload of
    // both.
    trackAndWait(*lite, event("plain"));
    EXPECT_FALSE(trackAndWait(*lite, ownTitle).failure.has_value());

    ASSERT_EQ(server.requests().size(), 1);
    const QJsonArray sent = eventsOf(server.requests()[0]);
    ASSERT_EQ(sent.size(), 2);
    // Comparing the whole object also proves that the missing description is left out and not
    // written as null or as an empty text.
    EXPECT_EQ(sent[0].toObject(),
              QJsonDocument::fromJson(R"({"event_name":"plain","properties":{},
        "notification_title":"Bonkly Alert","notification_body":"A slap was detected!","sound":"default"})")
                  .object());
    EXPECT_EQ(sent[1].toObject().value("notification_title"), "Custom");
    EXPECT_EQ(sent[1].toObject().value("notification_body"), "A slap was detected!");
    EXPECT_EQ(sent[1].toObject().value("sound"), "default");

    // The event has no sound of its own, so it takes over the default of 81 characters and is
    // refused. The limits thus apply to the merged notification, not just to what the event
    // brought along.
    const auto badDefault = client(1, NotificationOptions{{}, {}, {}, QString(81, 's')});
    EXPECT_EQ(failureText(trackAndWait(*badDefault, ownTitle)), "notification sound must be 80 characters or fewer");
}

// With a batch size of 50, the first 49 events complete without any traffic and the 50th sends
// them all in one request.
TEST_F(AnalyticsLiteTest, SendsNothingUntilTheBatchIsFullThenOneRequest)
{
    server.setResponses({accepted});
    const auto lite = client(50);
    QStringList names;
    // Stops one event short of the batch size, so the check after the loop covers the fullest
    // buffer that must still stay quiet.
    for (int i = 0; i < 49; ++i) {
        names.append("event_" + QString::number(i));
        const AnalyticsResult result = trackAndWait(*lite, event(names.last()));
        EXPECT_TRUE(result.responses.isEmpty());
        EXPECT_FALSE(result.failure.has_value());
    }
    EXPECT_TRUE(server.requests().isEmpty());

    // Mixes text, fraction, integer and boolean properties with a partly filled notification, so
    // the comparison at the end covers each of these forms on the wire.
    AnalyticsEvent last(
        {.eventName = "slap_detected",
         .occurredAt = QDateTime(QDate(2024, 5, 17), QTime(8, 3, 9, 250), Qt::UTC),
         .metadata = {{"severity", "MAJOR_SHOCK"}, {"magnitude", 1.25}, {"count", 7}, {"dynamic", true}},
         .notification = NotificationOptions{.title = "Ouch", .sound = "default"}});
    names.append(last.eventName);
    const AnalyticsResult result = trackAndWait(*lite, last);
    EXPECT_FALSE(result.failure.has_value()) << failureText(result).toStdString();
    ASSERT_EQ(result.responses.size(), 1);
    EXPECT_EQ(result.responses[0].accepted, 1);

    ASSERT_EQ(server.requests().size(), 1);
    const HttpCaptureServer::Request request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/v1/events");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer " + apiKey.toUtf8());
    // The names are compared in the order of tracking, which the buffer has to keep.
    EXPECT_EQ(namesOf(request), names);
    EXPECT_EQ(eventsOf(request).last().toObject(),
              QJsonDocument::fromJson(R"({"event_name":"slap_detected","occurred_at":"2024-05-17T08:03:09.250Z",
                  "properties":{"severity":"MAJOR_SHOCK","magnitude":1.25,"count":7,"dynamic":true},
                  "notification_title":"Ouch","sound":"default"})")
                  .object());
}

// Each case fails one upload in a different way and then checks that its events are sent again.
// Two events fill the first batch and fail. The third brings the buffer to three, which goes out
// as a full request with the first two and a second request with the remaining one.
TEST_F(AnalyticsLiteTest, FailedUploadReportsTheErrorAndKeepsTheEvents)
{
    struct Case
    {
        const char* name;
        HttpCaptureServer::Response response;
        AnalyticsFailure::Source source;
        QString description; // empty: not checked
    };
    // The description comes from the error member if it has text, else from the body as it stands,
    // and from the status code if the body is empty or not valid UTF-8. Success codes can fail
    // too: 204 brings no body, and a lone accepted member lacks required ones. The last body is
    // one byte over maxResponseBytes and counts as a transport failure, not as an unreadable
    // response.
    const Case cases[] = {
        {"JSON error", serverError, AnalyticsFailure::Source::client, "ingest is down"},
        {"empty error body", {500, ""}, AnalyticsFailure::Source::client, "Ingest request failed with HTTP 500."},
        {"HTML page",
         {502, "<html>Bad gateway</html>", "text/html"},
         AnalyticsFailure::Source::client,
         "<html>Bad gateway</html>"},
        {"empty error member", {400, R"({"error":""})"}, AnalyticsFailure::Source::client, R"({"error":""})"},
        {"not UTF-8",
         {401, "\xff\xfe\xfd", "text/plain"},
         AnalyticsFailure::Source::client,
         "Ingest request failed with HTTP 401."},
        {"no content", {204, ""}, AnalyticsFailure::Source::client, "The ingest endpoint returned an empty response."},
        {"not an ingest response", {200, R"({"accepted":1})"}, AnalyticsFailure::Source::response, ""},
        {"oversized body",
         {200, QByteArray(AnalyticsTransport::maxResponseBytes + 1, ' ')},
         AnalyticsFailure::Source::transport,
         "The ingest response is larger than 1 MiB."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A server per case starts with an empty request list and its own script: the failing
        // response once, then acceptance.
        HttpCaptureServer caseServer;
        caseServer.setResponses({c.response, accepted});
        const QUrl url("http://127.0.0.1:" + QString::number(caseServer.port()) + "/api/v1/events");
        AnalyticsLite lite(AnalyticsLite::Configuration(apiKey, url, 2, std::nullopt),
                           std::make_shared<NetworkAnalyticsTransport>());

        trackAndWait(lite, event("a"));
        const AnalyticsResult failed = trackAndWait(lite, event("b"));
        ASSERT_TRUE(failed.failure.has_value());
        EXPECT_EQ(failed.failure->source(), c.source);
        if (!c.description.isEmpty()) {
            EXPECT_EQ(failed.failure->description(), c.description);
        }

        const AnalyticsResult retried = trackAndWait(lite, event("c"));
        EXPECT_FALSE(retried.failure.has_value()) << failureText(retried).toStdString();
        // One response per request: one for the pair sent again and one for the third event. An
        // upload empties the buffer even if the last request is not full.
        EXPECT_EQ(retried.responses.size(), 2);
        EXPECT_EQ(namesOf(caseServer.requests()), (QList<QStringList>{{"a", "b"}, {"a", "b"}, {"c"}}));
    }
}

// The first upload of [a,b] fails. Tracking c then sends [a,b], which is accepted, and [c], which
// fails, so only c goes back into the buffer. Since d was buffered meanwhile, tracking e sends
// [c,d] and [e].
TEST_F(AnalyticsLiteTest, PutsBackOnlyTheRequestsThatWereNotAccepted)
{
    server.setResponses({serverError, accepted, serverError, accepted});
    const auto lite = client(2);
    trackAndWait(*lite, event("a"));
    EXPECT_TRUE(trackAndWait(*lite, event("b")).failure.has_value());

    std::optional<AnalyticsResult> partial;
    // Not waited for, so that the next event is tracked while this upload is still running.
    lite->track(event("c"), [&partial](const AnalyticsResult& r) { partial = r; });
    const AnalyticsResult meanwhile = trackAndWait(*lite, event("d")); // while [a,b],[c] is in flight
    // During the upload the buffer holds only d, one short of a batch, so its completion comes
    // back without a response.
    EXPECT_TRUE(meanwhile.responses.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return partial.has_value(); }, 30000));
    ASSERT_TRUE(partial->failure.has_value());
    EXPECT_EQ(partial->failure->description(), "ingest is down");
    // A failure does not hide earlier successes: the result carries the response to [a,b] next to
    // the failure of [c].
    EXPECT_EQ(partial->responses.size(), 1) << "the accepted request is still reported";

    EXPECT_FALSE(trackAndWait(*lite, event("e")).failure.has_value());
    EXPECT_EQ(namesOf(server.requests()), (QList<QStringList>{{"a", "b"}, {"a", "b"}, {"c"}, {"c", "d"}, {"e"}}));
}

// With a batch size of 1 the buffer holds at most 20 events. Each of the first 21 uploads stops at
// its first failed request, which makes 21 requests. The last upload succeeds and needs one
// request for each of the 20 events left, 41 in total.
TEST_F(AnalyticsLiteTest, BufferKeepsOnlyTheNewestTwentyBatches)
{
    QList<HttpCaptureServer::Response> responses(21, serverError);
    responses.append(accepted);
    server.setResponses(responses);
    const auto lite = client(1);
    for (int i = 1; i <= 21; ++i)
        EXPECT_TRUE(trackAndWait(*lite, event("e" + QString::number(i))).failure.has_value());
    const AnalyticsResult result = trackAndWait(*lite, event("e22"));
    EXPECT_FALSE(result.failure.has_value());
    EXPECT_EQ(result.responses.size(), 20);

    const QList<QStringList> sent = namesOf(server.requests());
    ASSERT_EQ(sent.size(), 41);
    // Index 20 is the 21st upload. Its new event would have made 21 in the buffer, so e1 was
    // dropped and e2 had become the oldest.
    EXPECT_EQ(sent[20], QStringList{"e2"}) << "the oldest event went first";
    // Tracking e22 pushes out e2 as well, so the final requests run from e3 at index 21 to e22 at
    // index 40.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(sent[21 + i], QStringList{"e" + QString::number(i + 3)});
}

TEST_F(AnalyticsLiteTest, BufferDropsTheOldestEventsAlsoWhenConcurrentFailuresReorderIt)
{
    // Each failing upload puts its event back in front, so once they have all failed the newest event stands
    // first in the buffer and the oldest last: the limit must still drop the oldest ones.
    server.setResponses({serverError});
    auto transport = std::make_shared<HeldReplies>();
    AnalyticsLite lite(AnalyticsLite::Configuration(apiKey, endpoint(), 1, std::nullopt), transport);
    // Two more than the buffer can hold at a batch size of 1, so putting them all back must drop
    // two events.
    const int tracked = AnalyticsLite::bufferLimitInBatches + 2;
    int failed = 0;
    // Each event fills a batch by itself and is uploaded at once. As no outcome is delivered yet,
    // none of them is back in the buffer while the others are being tracked.
    for (int i = 1; i <= tracked; ++i)
        lite.track(event("e" + QString::number(i)), [&failed](const AnalyticsResult& r) { failed += bool(r.failure); });
    // All outcomes must be held before the release; otherwise some would reach the client on
    // arrival and the order would no longer be fixed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return transport->heldCount() == size_t(tracked); }, 30000));
    transport->releaseInOrder();
    // Needs no wait, because the release calls the completions directly.
    EXPECT_EQ(failed, tracked);

    server.setResponses({accepted});
    const AnalyticsResult result = trackAndWait(lite, event("last"));
    EXPECT_FALSE(result.failure.has_value()) << failureText(result).toStdString();

    QStringList resent;
    // Skips the failed first uploads, one per tracked event, and joins the names from the requests
    // that follow.
    for (const QStringList& names : namesOf(server.requests().mid(tracked)))
        resent += names;
    QStringList newestTwenty{"last"};
    // With a limit of 20 there are 22 tracked events. Putting them back drops e1 and e2, and the
    // event tracked last pushes out e3, so e4 to e22 plus that one remain.
    for (int i = 4; i <= tracked; ++i)
        newestTwenty.append("e" + QString::number(i));
    // Both lists are sorted, because this test settles which events survive and not the order in
    // which they are sent.
    std::sort(resent.begin(), resent.end());
    std::sort(newestTwenty.begin(), newestTwenty.end());
    EXPECT_EQ(resent, newestTwenty);
}

TEST_F(AnalyticsLiteTest, BatchSizeIsClampedAndAnEmptyFlushSendsNothing)
{
    EXPECT_EQ(AnalyticsLite::Configuration(apiKey, endpoint(), 1000, std::nullopt).maxBatchSize, 250);
    EXPECT_EQ(AnalyticsLite::Configuration(apiKey, endpoint(), -3, std::nullopt).maxBatchSize, 1);

    server.setResponses({accepted});
    // A size of 0 is raised to 1, which is why the single event at the end of the test is uploaded
    // at once.
    const auto lite = client(0);
    std::optional<AnalyticsResult> flushed;
    lite->flush([&flushed](const AnalyticsResult& r) { flushed = r; });
    // Checked without turning the event loop: flushing an empty buffer has to call the completion
    // before it returns.
    ASSERT_TRUE(flushed.has_value());
    EXPECT_TRUE(flushed->responses.isEmpty());
    EXPECT_FALSE(flushed->failure.has_value());
    EXPECT_TRUE(server.requests().isEmpty());

    EXPECT_EQ(trackAndWait(*lite, event("at_once")).responses.size(), 1);
}

// A 307 asks the client to repeat the POST with the same body at the new address. The other server
// has a different port and so counts as another origin, where neither the events nor the key may
// go.
TEST_F(AnalyticsLiteTest, DoesNotFollowARedirectToAnotherOrigin)
{
    HttpCaptureServer elsewhere;
    const QByteArray target = "http://127.0.0.1:" + QByteArray::number(elsewhere.port()) + "/api/v1/events";
    server.setResponses({{307, "", "text/plain", {{"Location", target}}}});
    const auto lite = client(1);

    const AnalyticsResult result = trackAndWait(*lite, event("redirected"));
    ASSERT_TRUE(result.failure.has_value());
    // Exactly one request also rules out a second attempt at the original address.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

// Both clients use the same address and server; only the certificate authorities known to their
// transports differ.
TEST_F(AnalyticsLiteTest, UploadsOverTlsOnlyToATrustedCertificate)
{
    const SelfSignedCertificate certificate;
    ASSERT_TRUE(certificate.isValid()) << certificate.error().toStdString();
    HttpCaptureServer tlsServer(certificate.serverConfiguration());
    tlsServer.setResponses({accepted});
    const QUrl url("https://127.0.0.1:" + QString::number(tlsServer.port()) + "/api/v1/events");
    // Starts from the default configuration and adds the test certificate as an authority, so its
    // self-signed chain can be verified.
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificate(certificate.certificate());

    AnalyticsLite untrusted(AnalyticsLite::Configuration(apiKey, url, 1, std::nullopt),
                            std::make_shared<NetworkAnalyticsTransport>());
    const AnalyticsResult refused = trackAndWait(untrusted, event("untrusted"));
    ASSERT_TRUE(refused.failure.has_value());
    // The handshake fails before any HTTP is exchanged, so the failure belongs to the transport
    // and the server records no request, and with it no key.
    EXPECT_EQ(refused.failure->source(), AnalyticsFailure::Source::transport);
    EXPECT_TRUE(tlsServer.requests().isEmpty());

    AnalyticsLite trusted(AnalyticsLite::Configuration(apiKey, url, 1, std::nullopt),
                          std::make_shared<NetworkAnalyticsTransport>(trusting));
    const AnalyticsResult result = trackAndWait(trusted, event("trusted"));
    EXPECT_FALSE(result.failure.has_value()) << failureText(result).toStdString();
    ASSERT_EQ(tlsServer.requests().size(), 1);
    EXPECT_EQ(tlsServer.requests()[0].header("Authorization"), "Bearer " + apiKey.toUtf8());
    EXPECT_EQ(namesOf(tlsServer.requests()[0]), QStringList{"trusted"});
}

TEST(NetworkAnalyticsTransport, ATimedOutUploadFailsWithoutAWord)
{
    QTcpServer silent; // takes the connection and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    NetworkAnalyticsTransport transport;
    AnalyticsTransport::Request request;
    request.url = QUrl("http://127.0.0.1:" + QString::number(silent.serverPort()) + "/api/v1/events");
    request.headers = {{"Content-Type", "application/json"}};
    request.body = R"({"events":[]})";
    // Far shorter than the 30 seconds waited below, so the time-out of the request ends the wait.
    request.timeout = std::chrono::milliseconds(200);

    // Set up before the request starts, so that it records whatever Qt logs while the upload is
    // being given up.
    const QtMessageCapture qtMessages;
    std::optional<AnalyticsTransport::Reply> reply;
    transport.post(request, [&reply](AnalyticsTransport::Reply r) { reply = std::move(r); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply.has_value(); }, 30000));
    EXPECT_TRUE(reply->transportError.has_value());
    // No response line ever arrived, so there is no status to report, only the transport error.
    EXPECT_FALSE(reply->status.has_value());
    // Runs pending deleteLater() deletions now, while messages are still being captured, so a
    // warning logged during that cleanup would make the next check fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(qtMessages.messages(), QStringList());
}

TEST(AnalyticsLite, IngestUrlAppendsTheEventsPathOnce)
{
    struct Case
    {
        const char* base;
        const char* url;
    };
    // The events path is added unless the address already ends with it. A slash at the end neither
    // doubles up nor gets removed from a complete address. The last case shows that the match is
    // on the text, not on whole path segments.
    const Case cases[] = {
        {"https://ingest.example.com", "https://ingest.example.com/api/v1/events"},
        {"https://ingest.example.com/", "https://ingest.example.com/api/v1/events"},
        {"https://ingest.example.com/api/v1/events/", "https://ingest.example.com/api/v1/events/"},
        {"https://ingest.example.com/v2", "https://ingest.example.com/v2/api/v1/events"},
        {"https://ingest.example.com/myapi/v1/events", "https://ingest.example.com/myapi/v1/events"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(AnalyticsLite::ingestURL(QUrl(c.base)), QUrl(c.url));
    }
}
