/*
 * Runs a live CodexReactionServer on a loopback port and checks the raw bytes a client gets back
 * and the reactions passed to the server's callback. Table tests describe a request and its
 * outcome as a Case, which expectAnswer sends through a shared RunningServer. The callback runs on
 * the server's own thread, so its records are guarded by a mutex and read as copies. It runs
 * before the answer is sent, so a test that has read the answer can inspect the reactions without
 * waiting. Tests about timing, partial input and closing drive LoopbackClient directly.
 */
#include "agent/CodexReactionServer.h"

#include "LoopbackClient.h"
#include "agent/CodexHookInstaller.h"
#include "support/DiagnosticsCapture.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <vector>

namespace {

// Compared byte for byte, so header order and the final newline count: the JSON is 11 characters,
// and the newline makes 12.
const QByteArray okResponse = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 12\r\n"
                              "Connection: close\r\n\r\n{\"ok\":true}\n";
const QByteArray badResponse = "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\nContent-Length: 13\r\n"
                               "Connection: close\r\n\r\n{\"ok\":false}\n";

// A started server on a free port that records every reaction it hands out, and the thread it was on.
class RunningServer
{
public:
    // Port 0 lets the system pick a free port. Tests in which a peer stalls or idles on purpose
    // can pass their own deadline in milliseconds.
    explicit RunningServer(int requestDeadlineMs = CodexReactionServer::defaultRequestDeadlineMs)
        : m_server(
              [this](const AgentReaction& reaction) {
                  std::lock_guard lock(m_mutex);
                  m_reactions.push_back(reaction);
                  m_threads.push_back(QThread::currentThread());
                  // The hook is called with m_mutex held, so it must not call reactions() or
                  // threads(): std::mutex is not recursive.
                  if (m_duringReaction)
                      m_duringReaction();
              },
              0,
              requestDeadlineMs)
    {
        m_server.start();
    }

    quint16 port() const { return m_server.port(); }
    CodexReactionServer& server() { return m_server; }
    // Set the hook before sending a request, since this write takes no lock and the callback reads
    // it on another thread.
    void setDuringReaction(std::function<void()> hook) { m_duringReaction = std::move(hook); }

    std::vector<AgentReaction> reactions() const
    {
        std::lock_guard lock(m_mutex);
        return m_reactions;
    }

    std::vector<QThread*> threads() const
    {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

    // Sends the request in one piece and returns the whole answer.
    QByteArray exchange(const QByteArray& request) const
    {
        // Needs a new connection per request, because the server closes it after one answer; that
        // close is also what ends the read.
        LoopbackClient client(port());
        client.send(request);
        return client.readUntilClosed();
    }

private:
    // Declared first so that it is in place before the server starts and is destroyed after it.
    DiagnosticsCapture m_quiet;
    mutable std::mutex m_mutex;
    std::vector<AgentReaction> m_reactions;
    std::vector<QThread*> m_threads;
    std::function<void()> m_duringReaction;
    // Must stay the last member: it is built after, and destroyed before, the mutex, vectors and
    // hook that its callback uses.
    CodexReactionServer m_server;
};

// Content-Length counts bytes, so {"event":"Stop"} gives 16. Extra headers must bring their own
// line endings, or they would run into the next header.
QByteArray post(const QByteArray& body, const QByteArray& extraHeaders = {})
{
    return "POST /reaction HTTP/1.1\r\nContent-Type: application/json\r\n" + extraHeaders +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray get(const QByteArray& target, const QByteArray& extraHeaders = {})
{
    return "GET " + target + " HTTP/1.1\r\n" + extraHeaders + "\r\n";
}

struct Expected
{
    QString event;
    CodexHookEvent hook;
    QString variant;
    int level;
    // Left unset, these two demand that the reaction carries no text; they do not mean that the
    // field is ignored.
    std::optional<QString> toolName = std::nullopt;
    std::optional<QString> summary = std::nullopt;
};

struct Case
{
    const char* name;
    QByteArray request;
    std::optional<Expected> reaction; // none: answered 400 and nothing handed out
};

// Compares the count before and after rather than an absolute number, so one server can serve a
// whole table. A request answered with 400 must leave the count unchanged.
void expectAnswer(RunningServer& server, const Case& c)
{
    SCOPED_TRACE(c.name);
    const size_t before = server.reactions().size();
    EXPECT_EQ(server.exchange(c.request), c.reaction ? okResponse : badResponse);
    const std::vector<AgentReaction> reactions = server.reactions();
    ASSERT_EQ(reactions.size(), before + (c.reaction ? 1 : 0));
    if (!c.reaction)
        return;
    const AgentReaction& got = reactions.back();
    EXPECT_EQ(got.event, c.reaction->event);
    EXPECT_EQ(got.hook, c.reaction->hook);
    EXPECT_EQ(got.variant, c.reaction->variant);
    EXPECT_EQ(got.level, c.reaction->level);
    EXPECT_EQ(got.toolName, c.reaction->toolName);
    EXPECT_EQ(got.summary, c.reaction->summary);
}

} // namespace

TEST(CodexReactionServer, QueryItemsBecomeReactions)
{
    RunningServer server;
    // Levels are clamped from above, so 9 becomes 3, while empty, non-numeric or overflowing text
    // falls back to 1. %2B2 decodes to +2 and reads as 2, whereas an unescaped plus stays a plus,
    // as in a+b. An event with no equals sign counts as missing, but event= is present and empty,
    // and ends as a generic tool failure. With event=finished and hook=thinking, the hook decides.
    const std::vector<Case> cases = {
        {"stop alone", get("/reaction?event=Stop"), Expected{"Stop", CodexHookEvent::stop, "idle", 1}},
        {"no event", get("/reaction?hook=Stop"), std::nullopt},
        {"event without a value", get("/reaction?event&hook=Stop"), std::nullopt},
        {"empty event", get("/reaction?event="), Expected{"", CodexHookEvent::postToolUse, "genericFailure", 1}},
        {"level above three", get("/reaction?event=Stop&level=9"), Expected{"Stop", CodexHookEvent::stop, "idle", 3}},
        {"empty level", get("/reaction?event=Stop&level="), Expected{"Stop", CodexHookEvent::stop, "idle", 1}},
        {"level not a number",
         get("/reaction?event=Stop&level=two"),
         Expected{"Stop", CodexHookEvent::stop, "idle", 1}},
        {"level beyond 64 bits",
         get("/reaction?event=Stop&level=99999999999999999999"),
         Expected{"Stop", CodexHookEvent::stop, "idle", 1}},
        {"signed level", get("/reaction?event=Stop&level=%2B2"), Expected{"Stop", CodexHookEvent::stop, "idle", 2}},
        {"first item wins, plus stays, percent decodes",
         get("/reaction?event=PostToolUse&variant=buildFailed&variant=success&toolName=a+b&summary=caf%C3%A9%20ok"),
         Expected{"PostToolUse", CodexHookEvent::postToolUse, "buildFailed", 1, "a+b", "caf\u00e9 ok"}},
        {"semantic names",
         get("/reaction?event=finished&hook=thinking"),
         Expected{"finished", CodexHookEvent::preToolUse, "start", 1}},
        {"absolute target",
         get("http://127.0.0.1/reaction?event=Stop#top"),
         Expected{"Stop", CodexHookEvent::stop, "idle", 1}},
        {"bad percent escape", get("/reaction?event=Stop&summary=%zz"), std::nullopt},
        {"character a URI cannot hold", get("/reaction?event=<Stop>"), std::nullopt},
        {"event that is not UTF-8", get("/reaction?event=%FF"), std::nullopt},
        {"no target", "GET\r\n\r\n", std::nullopt},
    };
    for (const Case& c : cases)
        expectAnswer(server, c);
}

TEST(CodexReactionServer, JsonBodiesBecomeReactions)
{
    RunningServer server;
    // A level of 2.5 is not rounded but falls back to 1, while 1e300 is clamped to 3. A hook of 7
    // or a null summary is treated as absent, yet a numeric event refuses the request. Without a
    // usable Content-Length, bytes that came along with the headers still serve as the body. The
    // last request has no body: if its header counted, the server would wait for 16 bytes instead
    // of answering 400.
    const std::vector<Case> cases = {
        {"what the hook script sends",
         post(R"({"event":"PostToolUse","variant":"buildFailed","level":2})"),
         Expected{"PostToolUse", CodexHookEvent::postToolUse, "buildFailed", 2}},
        {"level as text",
         post(R"({"event":"PostToolUse","variant":"buildFailed","level":"3"})"),
         Expected{"PostToolUse", CodexHookEvent::postToolUse, "buildFailed", 3}},
        {"fractional level",
         post(R"({"event":"PostToolUse","variant":"buildFailed","level":2.5})"),
         Expected{"PostToolUse", CodexHookEvent::postToolUse, "buildFailed", 1}},
        {"huge level", post(R"({"event":"Stop","level":1e300})"), Expected{"Stop", CodexHookEvent::stop, "idle", 3}},
        {"texts only when they are strings",
         post(R"({"event":"Stop","hook":7,"variant":"stuck","toolName":"Bash","summary":null})"),
         Expected{"Stop", CodexHookEvent::stop, "stuck", 1, "Bash"}},
        {"array body", post(R"([{"event":"Stop"}])"), std::nullopt},
        {"event as a number", post(R"({"event":3})"), std::nullopt},
        {"no event", post(R"({"hook":"Stop"})"), std::nullopt},
        {"not JSON", post("event=Stop"), std::nullopt},
        {"body that is not UTF-8", post("{\"event\":\"Stop\",\"summary\":\"\xC0\xAF\"}"), std::nullopt},
        {"lower-case method",
         "post /reaction HTTP/1.1\r\nContent-Length: 16\r\n\r\n{\"event\":\"Stop\"}",
         std::nullopt},
        {"other method", "PUT /reaction HTTP/1.1\r\nContent-Length: 16\r\n\r\n{\"event\":\"Stop\"}", std::nullopt},
        {"no content length, body in the same segment",
         "POST /r HTTP/1.1\r\n\r\n{\"event\":\"Stop\"}",
         Expected{"Stop", CodexHookEvent::stop, "idle", 1}},
        {"negative content length",
         "POST /r HTTP/1.1\r\nContent-Length: -5\r\n\r\n{\"event\":\"Stop\"}",
         Expected{"Stop", CodexHookEvent::stop, "idle", 1}},
        {"content length in any case",
         "POST /r HTTP/1.1\r\ncOnTeNt-LeNgTh:  +16 \r\n\r\n{\"event\":\"Stop\"}",
         Expected{"Stop", CodexHookEvent::stop, "idle", 1}},
        {"space before the colon is no content length",
         "POST /r HTTP/1.1\r\nContent-Length : 16\r\n\r\n",
         std::nullopt},
    };
    for (const Case& c : cases)
        expectAnswer(server, c);
}

// Browsers set Origin and Sec-Fetch-Site themselves, and page script cannot change them. An Origin
// is refused even when it is null, and of the Sec-Fetch-Site values tried only none passes. A page
// reached under a name that resolves to loopback still sends that name in Host, so a Host must be
// a loopback name with this server's port. Leaving Host out is accepted.
TEST(CodexReactionServer, RefusesRequestsThatWebPagesCanSend)
{
    RunningServer server;
    const QByteArray port = QByteArray::number(server.port());
    const QByteArray body = R"({"event":"Stop"})";
    const Expected stop{"Stop", CodexHookEvent::stop, "idle", 1};
    const std::vector<Case> cases = {
        {"origin", post(body, "Origin: https://example.com\r\n"), std::nullopt},
        {"opaque origin", get("/reaction?event=Stop", "Origin: null\r\n"), std::nullopt},
        {"cross-site fetch", post(body, "Sec-Fetch-Site: cross-site\r\n"), std::nullopt},
        {"same-site fetch", get("/reaction?event=Stop", "Sec-Fetch-Site: same-site\r\n"), std::nullopt},
        {"rebound host name", post(body, "Host: attacker.example:" + port + "\r\n"), std::nullopt},
        {"loopback host on another port", post(body, "Host: 127.0.0.1:1\r\n"), std::nullopt},
        {"loopback host without port", post(body, "Host: 127.0.0.1\r\n"), std::nullopt},
        {"user-typed fetch", post(body, "Sec-Fetch-Site: none\r\n"), stop},
        {"numeric loopback host", post(body, "Host: 127.0.0.1:" + port + "\r\n"), stop},
        {"localhost in any case", post(body, "host: LocalHost:" + port + "\r\n"), stop},
        {"no host at all", "GET /reaction?event=Stop HTTP/1.0\r\n\r\n", stop},
    };
    for (const Case& c : cases)
        expectAnswer(server, c);
}

TEST(CodexReactionServer, AnswersOnceAfterTheLastByteTheLengthRequires)
{
    RunningServer server;
    LoopbackClient client(server.port());
    const QByteArray body = R"({"event":"PostToolUse","variant":"success"})";
    // The pieces break the request inside a header name, inside the blank line and inside the
    // body, so parsing has to resume from each of these points.
    client.send("POST /reaction HTTP/1.1\r\nContent-Le");
    client.send("ngth: " + QByteArray::number(body.size()) + "\r\n\r");
    client.send("\n" + body.left(10));
    // The body is 43 bytes and only 10 have gone out, so 300 ms of silence shows that the server
    // waits for the other 33.
    EXPECT_FALSE(client.isReadableWithin(300)) << "answered before the body was complete";
    EXPECT_TRUE(server.reactions().empty());
    client.send(body.mid(10));
    EXPECT_EQ(client.readUntilClosed(), okResponse);
    ASSERT_EQ(server.reactions().size(), 1u);
    EXPECT_EQ(server.reactions()[0].postToolVariant, CodexPostToolVariant::success);
}

TEST(CodexReactionServer, DoesNotWaitForABodyWithoutContentLength)
{
    RunningServer server;
    LoopbackClient client(server.port());
    // The blank line completes this request: without a length the body is taken as empty, which is
    // not valid JSON, hence the 400.
    client.send("POST /reaction HTTP/1.1\r\nContent-Type: application/json\r\n\r\n");
    EXPECT_EQ(client.readUntilClosed(), badResponse);
    client.send(R"({"event":"Stop"})");
    EXPECT_TRUE(server.reactions().empty());
}

TEST(CodexReactionServer, HandsOverTheReactionOnItsOwnThreadBeforeAnswering)
{
    RunningServer server;
    LoopbackClient client(server.port());
    // Starts as true so that the test fails if the hook never runs.
    bool answeredEarly = true;
    server.setDuringReaction([&] {
        // A zero timeout makes poll return at once; 0 means that neither answer bytes nor a close
        // have reached the client while the callback is still running.
        pollfd descriptor{client.descriptor(), POLLIN, 0};
        answeredEarly = ::poll(&descriptor, 1, 0) != 0;
    });
    client.send(get("/reaction?event=SessionStart"));
    EXPECT_EQ(client.readUntilClosed(), okResponse);
    EXPECT_FALSE(answeredEarly);
    ASSERT_EQ(server.threads().size(), 1u);
    EXPECT_NE(server.threads()[0], QThread::currentThread());
}

TEST(CodexReactionServer, AnswersAPeerThatClosedItsSendingSide)
{
    RunningServer server;
    LoopbackClient client(server.port());
    client.send(post(R"({"event":"Stop"})"));
    // Closes only the sending direction. The server sees the end of input, but the request is
    // complete and the client can still read, so it must answer.
    client.shutdownWrite();
    EXPECT_EQ(client.readUntilClosed(), okResponse);
    EXPECT_EQ(server.reactions().size(), 1u);
}

TEST(CodexReactionServer, DropsPeersThatLeaveOrStallBeforeARequestIsComplete)
{
    RunningServer server(300);
    LoopbackClient stalled(server.port());
    // Delivers 8 of the 100 declared bytes and then goes quiet, so only the deadline can end this
    // connection.
    stalled.send("POST /reaction HTTP/1.1\r\nContent-Length: 100\r\n\r\n{\"event\"");
    LoopbackClient leaving(server.port());
    // The blank line is missing and no more input can come, so this request can never be
    // completed.
    leaving.send("GET /reaction?event=Stop HTTP/1.1\r\n");
    leaving.shutdownWrite();

    // Neither holds up a well-behaved client meanwhile.
    EXPECT_EQ(server.exchange(get("/reaction?event=Stop")), okResponse);
    // Both peers are closed without a byte: an incomplete request gets no 400.
    EXPECT_EQ(leaving.readUntilClosed(), QByteArray());
    EXPECT_EQ(stalled.readUntilClosed(), QByteArray());
    EXPECT_EQ(server.reactions().size(), 1u);
}

TEST(CodexReactionServer, AnswersOversizedRequestsAtOnce)
{
    RunningServer server;
    const qsizetype limit = CodexReactionServer::maxRequestBytes;
    struct Oversize
    {
        const char* name;
        QByteArray request;
    };
    // The declared body alone reaches the limit, so the headers push the request over it; no body
    // is sent, so the refusal has to come from the declared length. The other case never sends a
    // blank line and must be refused on the bytes received so far.
    const std::vector<Oversize> cases = {
        {"declared body beyond the bound",
         "POST /reaction HTTP/1.1\r\nContent-Length: " + QByteArray::number(limit) + "\r\n\r\n"},
        {"header block that never ends", "GET /reaction?event=Stop HTTP/1.1\r\nX: " + QByteArray(limit, 'a')},
    };
    for (const Oversize& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackClient client(server.port());
        client.send(c.request);
        EXPECT_EQ(client.readUntilClosed(), badResponse);
    }
    // The 200 bytes kept back cover the request line, the headers and the JSON around the summary,
    // about 110 bytes, so this request stays just below the limit.
    const QByteArray fits = R"({"event":"Stop","summary":")" + QByteArray(limit - 200, 'x') + "\"}";
    EXPECT_EQ(server.exchange(post(fits)), okResponse);
    EXPECT_EQ(server.reactions().size(), 1u);
}

TEST(CodexReactionServer, AtTheBoundTheLongestIdleConnectionGivesWay)
{
    // A deadline of 60 s keeps it from closing anything during the test, so a closed connection
    // must have been displaced.
    RunningServer server(60000);
    std::vector<std::unique_ptr<LoopbackClient>> idle;
    for (int i = 0; i < CodexReactionServer::maxOpenConnections; ++i)
        idle.push_back(std::make_unique<LoopbackClient>(server.port()));

    EXPECT_EQ(server.exchange(get("/reaction?event=Stop")), okResponse);
    EXPECT_TRUE(idle.front()->isClosedWithin(5000)) << "the oldest idle connection stayed open";
    EXPECT_EQ(idle.front()->readUntilClosed(1000), QByteArray());
    // The second-oldest connection stays open, so one newcomer costs one connection.
    EXPECT_FALSE(idle[1]->isClosedWithin(300)) << "more than one connection gave way";
    EXPECT_EQ(server.reactions().size(), 1u);
}

TEST(CodexReactionServer, IdleConnectionsHeldOpenNeverKeepTheHookScriptOut)
{
    TempHome home;
    RunningServer server;
    std::vector<std::unique_ptr<LoopbackClient>> idle;
    for (int i = 0; i < 500; ++i)
        idle.push_back(std::make_unique<LoopbackClient>(server.port()));
    CodexHookInstaller installer(home.path(), home.dataHome(), server.port());
    ASSERT_FALSE(installer.writeHookScript());

    QProcess hook;
    hook.start(installer.hookScriptPath(), {"SessionStart"});
    // Gives the script the end of input at once, so it cannot hang if it reads standard input.
    hook.closeWriteChannel();
    ASSERT_TRUE(hook.waitForFinished(30000));
    EXPECT_EQ(hook.exitCode(), 0);
    // The reaction is handed over before the answer goes out, so the script was answered within its
    // own time limit only if the reaction is there when it has ended.
    ASSERT_EQ(server.reactions().size(), 1u);
    EXPECT_EQ(server.reactions()[0].hook, CodexHookEvent::sessionStart);
}

TEST(CodexReactionServer, StartListensOnceAndStopAlwaysLogs)
{
    DiagnosticsCapture log;
    {
        // The log is compared inside this scope, so anything logged while the server is destroyed
        // is not part of it.
        CodexReactionServer server([](const AgentReaction&) {}, 0);
        server.start();
        // The second start must change nothing: two starts give one listening line, but two stops
        // give two stopped lines.
        server.start();
        const quint16 port = server.port();
        EXPECT_TRUE(LoopbackClient(port).isConnected());
        server.stop();
        server.stop();
        EXPECT_FALSE(LoopbackClient(port).isConnected());
        EXPECT_EQ(log.lines(),
                  (std::vector<std::string>{
                      "Codex reaction server listening on 127.0.0.1:" + std::to_string(port),
                      "Codex reaction server stopped",
                      "Codex reaction server stopped",
                  }));
    }
}

TEST(CodexReactionServer, PortInUseIsReportedAndTriedAgainAtTheNextStart)
{
    DiagnosticsCapture log;
    auto occupant = std::make_unique<QTcpServer>();
    ASSERT_TRUE(occupant->listen(QHostAddress::LocalHost, 0));
    const quint16 port = occupant->serverPort();
    CodexReactionServer server([](const AgentReaction&) {}, port);
    server.start();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "Could not start Codex reaction server: The bound address is already in use");

    // Frees the port so that the same server object can bind it; a failed start must not leave it
    // unable to try again.
    occupant.reset();
    server.start();
    EXPECT_EQ(log.lines().back(), "Codex reaction server listening on 127.0.0.1:" + std::to_string(port));
    LoopbackClient client(port);
    client.send(get("/reaction?event=Stop"));
    EXPECT_EQ(client.readUntilClosed(), okResponse);
}

TEST(CodexReactionServer, TestReactionOfTheInstallerPlaysToolSuccess)
{
    TempHome home;
    RunningServer server;
    CodexHookInstaller installer(home.path(), home.dataHome(), server.port());
    installer.sendTestReaction();
    // If nothing arrives in 10 s the loop ends and the count assertion fails, rather than the test
    // hanging.
    QDeadlineTimer deadline(10000);
    while (server.reactions().empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(server.reactions().size(), 1u);
    const AgentReaction reaction = server.reactions()[0];
    EXPECT_EQ(reaction.hook, CodexHookEvent::postToolUse);
    EXPECT_EQ(reaction.postToolVariant, CodexPostToolVariant::success);
    EXPECT_EQ(reaction.level, 2);
    EXPECT_EQ(reaction.summary, QString("Codex pack test"));
}
