/*
 * Turns the bytes of one HTTP request into an AgentReaction, and runs the listener on a thread of
 * its own. The static functions keep no state: they tell from the header block whether a request
 * is whole or too large, refuse those that may come from a web page, read the rest from the query
 * or the JSON body, and build the answer. Starting, stopping and destroying the server hand work
 * to its thread with blocking calls, so doing any of these from the reaction handler, which runs
 * on that thread, would deadlock.
 */
#include "agent/CodexReactionServer.h"

#include "agent/ReactionListener.h"
#include "common/Diagnostics.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMetaObject>
#include <QStringDecoder>
#include <cmath>
#include <limits>

namespace {

constexpr QByteArrayView headerEnd = "\r\n\r\n";

// Invalid bytes make the whole text fail instead of becoming replacement characters.
std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    // A leading byte order mark is kept as a character, not dropped, so a request that begins with
    // one matches neither "GET " nor "POST ".
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A decimal integer with an optional sign and nothing else; nothing when it does not fit 64 bits.
std::optional<qint64> signedInteger(QStringView text)
{
    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    quint64 magnitude = 0;
    // The magnitude of the lowest 64-bit value, one more than the highest. "-9223372036854775808"
    // is therefore accepted, while the same digits without the minus are turned down after the
    // loop.
    constexpr quint64 limit = quint64(std::numeric_limits<qint64>::max()) + 1;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    if (!negative && magnitude == limit)
        return std::nullopt;
    // Negating while still unsigned avoids the signed overflow that the lowest value would cause.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

// The content length of a header block: the first line that begins with "content-length:" in any case.
qint64 declaredContentLength(const QString& headerBlock)
{
    for (const QStringView line : QStringView(headerBlock).split(u"\r\n")) {
        // The first matching line decides. A length that is not an integer counts as 0, as does a
        // missing header, so such a request is whole as soon as its header block has ended.
        if (line.startsWith(u"content-length:", Qt::CaseInsensitive))
            return signedInteger(line.mid(line.indexOf(u':') + 1).trimmed()).value_or(0);
    }
    return 0;
}

// The header block's declared content length, when the block is complete and text.
std::optional<qint64> headerBlockLength(const QByteArray& buffer, qsizetype& bodyStart)
{
    const qsizetype end = buffer.indexOf(headerEnd);
    if (end < 0)
        return std::nullopt;
    // Decodes the header block alone: the body may still be arriving and could end in the middle
    // of a character.
    const std::optional<QString> headerBlock = strictUtf8(QByteArrayView(buffer).first(end));
    if (!headerBlock)
        return std::nullopt;
    // Set on success only; callers must not use it when nothing is returned.
    bodyStart = end + headerEnd.size();
    return declaredContentLength(*headerBlock);
}

bool isUnreserved(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether the request target is a URI reference: only the characters a URI may hold, percent signs
// followed by two hexadecimal digits, at most one fragment mark.
bool isValidTarget(const QByteArray& target)
{
    // Anything outside this list, the unreserved characters, "%" and "#" is refused, including the
    // bytes of unescaped non-ASCII letters.
    static constexpr std::string_view allowedMarks = "!$&'()*+,;=:@/?";
    bool seenFragment = false;
    for (qsizetype i = 0; i < target.size(); ++i) {
        const char c = target[i];
        if (c == '%') {
            // Both digits must lie inside the target: "/a%20" passes, while "/a%2" ends too early
            // and is refused.
            if (i + 2 >= target.size() || !isHexDigit(target[i + 1]) || !isHexDigit(target[i + 2]))
                return false;
            i += 2;
        } else if (c == '#') {
            if (seenFragment)
                return false;
            seenFragment = true;
        } else if (!isUnreserved(c) && allowedMarks.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// Decodes the escapes first and checks the resulting bytes afterwards, so "%FF" gives nothing. A
// plus sign stays a plus sign; a space has to be sent as "%20".
std::optional<QString> percentDecoded(QByteArrayView encoded)
{
    return strictUtf8(QByteArray::fromPercentEncoding(encoded.toByteArray()));
}

// The query items of the target, in order; an item without "=" has no value.
QList<std::pair<QString, std::optional<QString>>> queryItems(const QByteArray& target)
{
    QList<std::pair<QString, std::optional<QString>>> items;
    const qsizetype question = target.indexOf('?');
    if (question < 0)
        return items;
    const qsizetype fragment = target.indexOf('#', question);
    // Takes what lies between the question mark and the fragment; a length of -1 means up to the
    // end. In "/r?event=stop#x" the marks stand at 2 and 13, which leaves the 10 characters
    // "event=stop".
    const QByteArray query = target.mid(question + 1, fragment < 0 ? -1 : fragment - question - 1);
    for (const QByteArrayView item : query.split('&')) {
        // The first equals sign separates name from value, so "summary=a=b" has the value "a=b".
        const qsizetype equals = item.indexOf('=');
        const std::optional<QString> name = percentDecoded(equals < 0 ? item : item.first(equals));
        if (!name)
            continue;
        // A value that does not decode is stored as missing, whereas an item whose name does not
        // decode is dropped altogether.
        items.append({*name, equals < 0 ? std::nullopt : percentDecoded(item.sliced(equals + 1))});
    }
    return items;
}

// The first item with the name decides even if it has no value: "event&event=stop" yields nothing,
// and the later value is not looked at.
std::optional<QString> firstValue(const QList<std::pair<QString, std::optional<QString>>>& items, QStringView name)
{
    for (const auto& [itemName, value] : items) {
        if (itemName == name)
            return value;
    }
    return std::nullopt;
}

// A value of another type counts as absent, so a numeric "event" makes the request fail and a
// numeric "summary" is merely left out.
std::optional<QString> jsonText(const QJsonObject& object, QStringView name)
{
    const QJsonValue value = object.value(name);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Accepts a whole number or a string holding one, and falls back to 1: 2.0 gives 2, "3" gives 3,
// while 2.5, "2.5", true and a missing level give 1. The range is not limited here.
double jsonLevel(const QJsonValue& level)
{
    if (level.isDouble()) {
        const double number = level.toDouble();
        return std::isfinite(number) && std::floor(number) == number ? number : 1;
    }
    if (level.isString())
        return double(signedInteger(level.toString()).value_or(1));
    return 1;
}

// The port has to be part of the value: with port 47777, "LocalHost:47777" matches and plain
// "localhost" does not.
bool isAllowedHost(QByteArrayView host, quint16 port)
{
    const QByteArray suffix = ':' + QByteArray::number(port);
    return host.compare(QByteArray("127.0.0.1" + suffix), Qt::CaseInsensitive) == 0 ||
           host.compare(QByteArray("localhost" + suffix), Qt::CaseInsensitive) == 0;
}

void logLine(const QString& message)
{
    Diagnostics::log(message.toStdString());
}

} // namespace

CodexReactionServer::CodexReactionServer(ReactionHandler onReaction, quint16 port, int requestDeadlineMs)
    : m_listener(new ReactionListener(std::move(onReaction), requestDeadlineMs))
    , m_port(port)
{
    m_thread.setObjectName(QStringLiteral("bonkly.codex.reaction-server"));
    // Moved before the thread starts, so that from then on the listener's events are handled on
    // the server thread.
    m_listener->moveToThread(&m_thread);
    m_thread.start();
}

CodexReactionServer::~CodexReactionServer()
{
    // The listener is deleted on the thread it lives on, and while that thread's event loop still
    // runs. After quit() nobody would take up the blocking call, and it would wait forever.
    QMetaObject::invokeMethod(
        m_listener, [this] { delete m_listener; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void CodexReactionServer::start()
{
    // A listener that has failed since the last start does not count as started, so calling
    // start() again makes it listen anew.
    if (m_isStarted && !m_listener->hasFailed())
        return;
    QString error;
    quint16 listening = 0;
    // Blocking matters here: the lambda writes to the two locals by reference, and the lines below
    // read the results.
    QMetaObject::invokeMethod(
        m_listener, [&] { listening = m_listener->listen(m_port, error); }, Qt::BlockingQueuedConnection);
    // A listening port of 0 is the sign of failure, with the explanation in the error text.
    m_isStarted = listening != 0;
    if (!m_isStarted) {
        logLine(QStringLiteral("Could not start Codex reaction server: ") + error);
        return;
    }
    m_listeningPort = listening;
    logLine(QStringLiteral("Codex reaction server listening on 127.0.0.1:") + QString::number(listening));
}

void CodexReactionServer::stop()
{
    if (m_isStarted) {
        QMetaObject::invokeMethod(
            m_listener, [this] { m_listener->close(); }, Qt::BlockingQueuedConnection);
        m_isStarted = false;
        m_listeningPort = 0;
    }
    Diagnostics::log("Codex reaction server stopped");
}

quint16 CodexReactionServer::port() const
{
    // Read once into a local, so the value that was tested is also the one returned, even if
    // another thread sees the server stop in between.
    const quint16 listening = m_listeningPort;
    return listening != 0 ? listening : m_port;
}

bool CodexReactionServer::isCompleteRequest(const QByteArray& buffer)
{
    qsizetype bodyStart = 0;
    const std::optional<qint64> declared = headerBlockLength(buffer, bodyStart);
    // Bytes beyond the declared length do not matter. With a declared length of 10, a request is
    // incomplete at 9 body bytes and complete at 10 or more; without a declared length, the blank
    // line completes it.
    return declared && buffer.size() - bodyStart >= *declared;
}

bool CodexReactionServer::exceedsRequestLimit(const QByteArray& buffer)
{
    if (buffer.size() > maxRequestBytes)
        return true;
    qsizetype bodyStart = 0;
    const std::optional<qint64> declared = headerBlockLength(buffer, bodyStart);
    // Compares with the room left instead of adding, because a huge declared length could overflow
    // the sum. With a header block of 200 bytes including its blank line, a body of up to 65336
    // bytes fits.
    return declared && *declared > maxRequestBytes - bodyStart;
}

std::optional<AgentReaction> CodexReactionServer::parseRequest(const QByteArray& buffer)
{
    // The whole request must be valid UTF-8, so one bad byte in the body also fails a GET.
    const std::optional<QString> text = strictUtf8(buffer);
    if (!text)
        return std::nullopt;
    const qsizetype lineEnd = text->indexOf(u"\r\n");
    const QString requestLine = lineEnd < 0 ? *text : text->left(lineEnd);
    const qsizetype separator = text->indexOf(u"\r\n\r\n");
    // The body runs to the end of the buffer and is not cut at the declared length, so stray text
    // after the JSON makes parsing fail.
    const QString body = separator < 0 ? QString() : text->mid(separator + 4);
    // The method is matched in capitals and with its space. A GET is read from its target and its
    // body ignored; a POST is read from its body and its target ignored.
    if (requestLine.startsWith(u"GET "))
        return reactionFromQuery(requestLine);
    if (requestLine.startsWith(u"POST "))
        return reactionFromJSON(body);
    return std::nullopt;
}

std::optional<AgentReaction> CodexReactionServer::reactionFromQuery(const QString& requestLine)
{
    const QStringList pieces = requestLine.split(u' ', Qt::SkipEmptyParts);
    // Method and target are enough; the protocol version is not looked at.
    if (pieces.size() < 2)
        return std::nullopt;
    const QByteArray target = pieces[1].toUtf8();
    if (!isValidTarget(target))
        return std::nullopt;
    const auto items = queryItems(target);
    const std::optional<QString> event = firstValue(items, u"event");
    if (!event)
        return std::nullopt;
    const QString level = firstValue(items, u"level").value_or(QString());
    // Event is the one required item. A missing level arrives here as an empty string, which is no
    // integer and so becomes 1.
    return AgentReaction::assemble(*event,
                                   firstValue(items, u"hook"),
                                   firstValue(items, u"variant"),
                                   double(signedInteger(level).value_or(1)),
                                   firstValue(items, u"toolName"),
                                   firstValue(items, u"summary"));
}

std::optional<AgentReaction> CodexReactionServer::reactionFromJSON(const QString& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    // An array or a bare value is refused even when it is valid JSON.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const std::optional<QString> event = jsonText(object, u"event");
    if (!event)
        return std::nullopt;
    return AgentReaction::assemble(*event,
                                   jsonText(object, u"hook"),
                                   jsonText(object, u"variant"),
                                   jsonLevel(object.value(u"level")),
                                   jsonText(object, u"toolName"),
                                   jsonText(object, u"summary"));
}

bool CodexReactionServer::isCrossSiteRequest(const QByteArray& buffer, quint16 port)
{
    const qsizetype end = buffer.indexOf(headerEnd);
    // Splits at the line feed alone, so lines without a carriage return are examined too; trimming
    // removes the carriage return where there is one.
    const QList<QByteArray> lines = buffer.left(end < 0 ? buffer.size() : end).split('\n');
    // Starts at 1 to pass over the request line, whose target may itself contain a colon.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "origin")
            return true;
        // Browsers send "none" when the user opened the address directly, so that value does not
        // count against the request.
        if (name == "sec-fetch-site" && value.compare("none", Qt::CaseInsensitive) != 0)
            return true;
        if (name == "host" && !isAllowedHost(value, port))
            return true;
    }
    // A request without any of the three headers ends here and counts as local.
    return false;
}

std::optional<AgentReaction> CodexReactionServer::acceptedReaction(const QByteArray& buffer, quint16 port)
{
    // Checked before parsing, so a refused request never becomes a reaction. Completeness is not
    // tested here; the caller has to ask isCompleteRequest first.
    if (isCrossSiteRequest(buffer, port))
        return std::nullopt;
    return parseRequest(buffer);
}

QByteArray CodexReactionServer::response(bool accepted)
{
    // The body is built first because the header states its size: 12 bytes when accepted, 13 when
    // not, each with the line feed.
    const QByteArray body = accepted ? QByteArrayLiteral("{\"ok\":true}\n") : QByteArrayLiteral("{\"ok\":false}\n");
    const QByteArray status = accepted ? QByteArrayLiteral("200 OK") : QByteArrayLiteral("400 Bad Request");
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}
