/*
 * Takes usage events through validation into an in-memory buffer and posts them as JSON, one
 * request after another. `track` stores an event and calls `flush` once a full batch is waiting;
 * `flush` empties the buffer into `send`, which cuts it into runs, and `postNext` posts a run and
 * is called again from its reply until the runs are used up or one fails. Unsent events then
 * travel back through the completion into the buffer. After construction the shared State is
 * reached under its mutex, which is released before a request or completion starts.
 */
#include "analytics/AnalyticsLite.h"

#include "analytics/APIError.h"
#include "analytics/IngestRequest.h"
#include "analytics/NetworkAnalyticsTransport.h"

#include <QHostAddress>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <mutex>

namespace {

// User-perceived characters (extended grapheme clusters).
int characterCount(const QString& text)
{
    // Counts boundaries, not QChars: an "e" followed by a combining accent has size 2 but counts
    // as 1. Empty text gives 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool hasControlCharacters(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The key is a bearer secret: it may travel in the clear only to this machine.
bool isAcceptableEndpoint(const QUrl& endpoint)
{
    // `https` passes for any host; plain `http` needs a loopback IP or the name localhost, which
    // QHostAddress does not parse and so is compared as text.
    if (!endpoint.isValid() || endpoint.host().isEmpty())
        return false;
    const QString scheme = endpoint.scheme().toLower();
    if (scheme == "https")
        return true;
    const QString host = endpoint.host();
    return scheme == "http" &&
           (QHostAddress(host).isLoopback() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0);
}

} // namespace

// An accepted event with the order in which `track` took it: its age, whatever its place in the buffer.
struct AnalyticsLite::BufferedEvent
{
    std::uint64_t sequence;
    AnalyticsEvent event;
};

struct AnalyticsLite::State
{
    // Mutable so that `currentConfiguration` can lock through a const State.
    mutable std::mutex lock;
    std::optional<Configuration> configuration;
    std::shared_ptr<AnalyticsTransport> urlSession;
    // Merged and validated. Oldest first, except that concurrent uploads that fail put their events back
    // in the order in which they fail.
    std::vector<BufferedEvent> buffer;
    // Handed out under the lock and never reused, so a cut at one number in
    // `dropOldestBeyondLimit` removes an exact count of events. Events put back after a failure
    // keep their old number.
    std::uint64_t nextSequence = 0;
};

// One upload in progress: its runs are posted one after another.
struct AnalyticsLite::Upload
{
    // Weak, so that a request in flight does not keep the state of a destroyed client alive.
    std::weak_ptr<State> state;
    // A copy taken at the start: a `configure` during the upload does not change the key, endpoint
    // or batch size of its remaining requests.
    Configuration configuration;
    std::vector<QList<AnalyticsEvent>> runs;
    std::vector<std::uint64_t> sequences; // of the runs' events, in run order
    // Index of the run being posted; the runs before it have been accepted.
    size_t next = 0;
    AnalyticsResult result;
    SendCompletion done;
};

// The clamp matters to `send`, which takes an index modulo `maxBatchSize` and would divide by zero
// at 0. A size of 0 becomes 1 and 1000 becomes 250. Key and endpoint are not checked here but in
// `currentConfiguration`.
AnalyticsLite::Configuration::Configuration(QString apiKey,
                                            QUrl endpoint,
                                            int maxBatchSize,
                                            std::optional<NotificationOptions> defaultNotification)
    : apiKey(std::move(apiKey))
    , endpoint(std::move(endpoint))
    , maxBatchSize(std::clamp(maxBatchSize, 1, AnalyticsLiteError::maxEventsPerRequest))
    , defaultNotification(std::move(defaultNotification))
{}

QUrl AnalyticsLite::defaultBaseURL()
{
    return QUrl(QStringLiteral(BONKLY_ANALYTICS_BASE_URL));
}

QUrl AnalyticsLite::defaultEndpoint()
{
    return ingestURL(defaultBaseURL());
}

QUrl AnalyticsLite::ingestURL(const QUrl& baseURL)
{
    // Trailing slashes go first so that the join below adds exactly one: a base path of "/x/"
    // becomes "/x/api/v1/events", and an empty one "/api/v1/events".
    QString path = baseURL.path();
    while (path.endsWith('/'))
        path.chop(1);
    qsizetype start = 0;
    while (start < path.size() && path[start] == '/')
        ++start;
    if (path.mid(start).endsWith(QLatin1String(ingestPath)))
        return baseURL;
    QUrl url = baseURL;
    url.setPath(path + '/' + QLatin1String(ingestPath));
    return url;
}

AnalyticsLite& AnalyticsLite::shared()
{
    // Never destroyed: it serves until the process ends, after the application object has gone.
    static AnalyticsLite* const instance =
        new AnalyticsLite(std::nullopt, std::make_shared<NetworkAnalyticsTransport>());
    return *instance;
}

AnalyticsLite::AnalyticsLite(std::optional<Configuration> configuration, std::shared_ptr<AnalyticsTransport> urlSession)
    : m_state(std::make_shared<State>())
{
    m_state->configuration = std::move(configuration);
    m_state->urlSession = std::move(urlSession);
}

void AnalyticsLite::configure(QString apiKey,
                              QUrl endpoint,
                              int maxBatchSize,
                              std::optional<NotificationOptions> defaultNotification,
                              std::shared_ptr<AnalyticsTransport> urlSession)
{
    // Built before the lock is taken, to hold it briefly. A smaller batch size does not trim the
    // buffer here; the new limit applies at the next accepted `track` or when unsent events are
    // put back.
    Configuration configuration(std::move(apiKey), std::move(endpoint), maxBatchSize, std::move(defaultNotification));
    std::lock_guard guard(m_state->lock);
    m_state->configuration = std::move(configuration);
    if (urlSession)
        m_state->urlSession = std::move(urlSession);
}

void AnalyticsLite::track(AnalyticsEvent event, Completion completion)
{
    const auto finish = [&completion](AnalyticsResult result) {
        if (completion)
            completion(result);
    };
    // Checked before the event is looked at, so an unusable configuration is reported here and the
    // event is not kept.
    auto configuration = currentConfiguration(*m_state);
    if (auto* error = std::get_if<AnalyticsLiteError>(&configuration))
        return finish({{}, *error});
    const Configuration& current = std::get<Configuration>(configuration);
    AnalyticsEvent merged = applyingDefaultNotification(std::move(event), current.defaultNotification);
    if (std::optional<AnalyticsLiteError> error = validate(merged))
        return finish({{}, *error});

    bool full = false;
    {
        std::lock_guard guard(m_state->lock);
        m_state->buffer.push_back({m_state->nextSequence++, std::move(merged)});
        dropOldestBeyondLimit(*m_state);
        // Still true after a failed upload has put a batch back, so the next accepted event tries
        // again: with a batch size of 10 and 10 events put back, it makes 11 and `flush` posts
        // runs of 10 and 1.
        full = m_state->buffer.size() >= size_t(current.maxBatchSize);
    }
    if (!full)
        return finish({});
    // Must stay outside the block above, since `flush` locks the same non-recursive mutex. The
    // completion then reports the whole upload, not just this event.
    flush(std::move(completion));
}

void AnalyticsLite::track(QString eventName,
                          std::optional<QString> userAnonID,
                          std::optional<QString> sessionID,
                          QMap<QString, AnalyticsValue> metadata,
                          std::optional<QString> dedupeKey,
                          std::optional<QString> notificationTitle,
                          std::optional<QString> notificationBody,
                          std::optional<QString> sound,
                          Completion completion)
{
    track(AnalyticsEvent({.eventName = std::move(eventName),
                          .occurredAt = QDateTime::currentDateTimeUtc(),
                          .userAnonID = std::move(userAnonID),
                          .sessionID = std::move(sessionID),
                          .metadata = std::move(metadata),
                          .dedupeKey = std::move(dedupeKey),
                          .notification = NotificationOptions{.title = std::move(notificationTitle),
                                                              .body = std::move(notificationBody),
                                                              .sound = std::move(sound)}}),
          std::move(completion));
}

void AnalyticsLite::flush(Completion completion)
{
    std::vector<BufferedEvent> taken;
    {
        std::lock_guard guard(m_state->lock);
        // Taking and clearing under one lock keeps two concurrent flushes from sending the same
        // event twice.
        taken.assign(std::make_move_iterator(m_state->buffer.begin()), std::make_move_iterator(m_state->buffer.end()));
        m_state->buffer.clear();
    }
    std::weak_ptr<State> weakState = m_state;
    send(m_state,
         std::move(taken),
         [weakState, completion = std::move(completion)](AnalyticsResult result, std::vector<BufferedEvent> unsent) {
             if (std::shared_ptr<State> state = weakState.lock(); state && !unsent.empty()) {
                 std::lock_guard guard(state->lock);
                 // Unsent events go back in front, ahead of those tracked meanwhile.
                 unsent.insert(unsent.end(),
                               std::make_move_iterator(state->buffer.begin()),
                               std::make_move_iterator(state->buffer.end()));
                 state->buffer = std::move(unsent);
                 // Needed because `track` may have refilled the buffer during the upload, so that
                 // both parts together exceed the limit.
                 dropOldestBeyondLimit(*state);
             }
             // Runs after the guard has gone out of scope, so a completion may itself call `track`
             // or `flush` without locking the mutex twice.
             if (completion)
                 completion(result);
         });
}

std::variant<AnalyticsLite::Configuration, AnalyticsLiteError> AnalyticsLite::currentConfiguration(const State& state)
{
    // Copies the configuration under the lock and checks the copy outside it. Both `track` and
    // `send` come through here, because `configure` may have run between buffering an event and
    // uploading it.
    std::optional<Configuration> configuration;
    {
        std::lock_guard guard(state.lock);
        configuration = state.configuration;
    }
    if (!configuration)
        return AnalyticsLiteError::notConfigured();
    if (configuration->apiKey.trimmed().isEmpty())
        return AnalyticsLiteError::invalidConfiguration(QStringLiteral("apiKey is required"));
    // The key goes into a header as it stands: a line break would start a header of its own.
    if (hasControlCharacters(configuration->apiKey))
        return AnalyticsLiteError::invalidConfiguration(QStringLiteral("apiKey must not contain control characters"));
    if (!isAcceptableEndpoint(configuration->endpoint))
        return AnalyticsLiteError::invalidConfiguration(QStringLiteral("endpoint must be an https address"));
    return *configuration;
}

AnalyticsEvent AnalyticsLite::applyingDefaultNotification(AnalyticsEvent event,
                                                          const std::optional<NotificationOptions>& defaults)
{
    // Fills only absent fields. A field that is present but blank counts as set and is left for
    // `validate` to refuse. Applying the same defaults twice changes nothing, which lets `send`
    // repeat the step on events `track` has already merged.
    if (!defaults)
        return event;
    if (!event.notification) {
        event.notification = defaults;
        return event;
    }
    NotificationOptions& notification = *event.notification;
    for (auto field : {&NotificationOptions::title,
                       &NotificationOptions::body,
                       &NotificationOptions::description,
                       &NotificationOptions::sound}) {
        if (!(notification.*field))
            notification.*field = (*defaults).*field;
    }
    return event;
}

std::optional<AnalyticsLiteError> AnalyticsLite::validate(const AnalyticsEvent& event)
{
    // Emptiness and length are judged on the trimmed text, while the event itself stays as given:
    // 120 characters with a space on either side pass.
    const QString name = event.eventName.trimmed();
    if (name.isEmpty())
        return AnalyticsLiteError::invalidEvent(QStringLiteral("eventName is required"));
    if (characterCount(name) > 120)
        return AnalyticsLiteError::invalidEvent(QStringLiteral("eventName must be 120 characters or fewer"));
    // A named copy, because the table below holds references into it and they must stay valid
    // through the loop.
    const NotificationOptions notification = event.notification.value_or(NotificationOptions{});
    const std::tuple<const std::optional<QString>&, const char*, int> optionals[] = {
        {event.userAnonID, "userAnonID", 256},
        {event.sessionID, "sessionID", 256},
        {event.dedupeKey, "dedupeKey", 256},
        {notification.title, "notification title", 120},
        {notification.body, "notification body", 280},
        {notification.description, "notification description", 280},
        {notification.sound, "notification sound", 80},
    };
    for (const auto& [value, fieldName, maxLength] : optionals) {
        if (auto error = validateOptional(value, QString::fromLatin1(fieldName), maxLength))
            return error;
    }
    // JSON has no form for these; one in the buffer would fail every later upload.
    for (auto it = event.metadata.begin(); it != event.metadata.end(); ++it) {
        if (!it.value().isEncodable())
            return AnalyticsLiteError::invalidEvent("metadata " + it.key() + " must be a finite number");
    }
    return std::nullopt;
}

std::optional<AnalyticsLiteError>
AnalyticsLite::validateOptional(const std::optional<QString>& value, const QString& fieldName, int maxLength)
{
    // Absent is fine, blank is not: a caller without a value must pass nullopt rather than an
    // empty string.
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return AnalyticsLiteError::invalidEvent(fieldName + " cannot be empty");
    if (characterCount(trimmed) > maxLength)
        return AnalyticsLiteError::invalidEvent(fieldName + " must be " + QString::number(maxLength) +
                                                " characters or fewer");
    return std::nullopt;
}

std::optional<QString> AnalyticsLite::errorMessage(const QByteArray& body)
{
    if (body.isEmpty())
        return std::nullopt;
    // Prefers the error text of a JSON body. Otherwise the whole body serves as the message,
    // provided it is valid UTF-8.
    if (std::optional<APIError> error = APIError::fromJson(body); error && !error->error.isEmpty())
        return error->error;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder works lazily, during this conversion to QString, so `hasError` has to be asked
    // afterwards.
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The caller must hold the lock. Age is taken from the sequence numbers because position can
// mislead: if uploads of events 0 to 9 and 10 to 19 fail in that order, the buffer reads 10 to 19,
// then 0 to 9, and cutting from the front would lose the newer ones.
void AnalyticsLite::dropOldestBeyondLimit(State& state)
{
    if (!state.configuration)
        return;
    const size_t limit = size_t(state.configuration->maxBatchSize) * bufferLimitInBatches;
    if (state.buffer.size() <= limit)
        return;
    std::vector<std::uint64_t> sequences;
    sequences.reserve(state.buffer.size());
    for (const BufferedEvent& buffered : state.buffer)
        sequences.push_back(buffered.sequence);
    // With 23 events and a limit of 20 this is index 2, the third smallest number. `nth_element`
    // puts it in place without a full sort, and erasing everything up to it removes exactly 3
    // events while the rest keep their order.
    const auto newestDropped = sequences.begin() + std::ptrdiff_t(state.buffer.size() - limit - 1);
    std::nth_element(sequences.begin(), newestDropped, sequences.end());
    std::erase_if(state.buffer,
                  [cut = *newestDropped](const BufferedEvent& buffered) { return buffered.sequence <= cut; });
}

void AnalyticsLite::send(const std::shared_ptr<State>& state, std::vector<BufferedEvent> events, SendCompletion done)
{
    // Nothing to upload counts as success, even without a configuration.
    if (events.empty())
        return done({}, {});
    auto configuration = currentConfiguration(*state);
    if (auto* error = std::get_if<AnalyticsLiteError>(&configuration))
        return done({{}, *error}, std::move(events));
    const Configuration& current = std::get<Configuration>(configuration);

    auto upload = std::make_shared<Upload>(Upload{state, current, {}, {}, 0, {}, std::move(done)});
    for (size_t i = 0; i < events.size(); ++i) {
        // Works on a copy so that `events` stays whole. The defaults may have changed since
        // `track`, so they are applied and validated again; one refusal hands back all events
        // before anything is posted.
        AnalyticsEvent prepared = applyingDefaultNotification(events[i].event, current.defaultNotification);
        if (std::optional<AnalyticsLiteError> error = validate(prepared))
            return upload->done({{}, *error}, std::move(events));
        // Starts a new run at each multiple of the batch size: 5 events at size 2 open runs at 0,
        // 2 and 4, holding 2, 2 and 1.
        if (i % size_t(current.maxBatchSize) == 0)
            upload->runs.emplace_back();
        upload->runs.back().append(std::move(prepared));
        upload->sequences.push_back(events[i].sequence);
    }
    postNext(upload);
}

void AnalyticsLite::postNext(const std::shared_ptr<Upload>& upload)
{
    if (upload->next == upload->runs.size())
        return upload->done(std::move(upload->result), {});
    std::shared_ptr<AnalyticsTransport> transport;
    // The transport is read afresh for each run, so one replaced by `configure` takes over from
    // the next request on. The local pointer keeps it alive during the call, which is made without
    // the lock.
    if (std::shared_ptr<State> state = upload->state.lock()) {
        std::lock_guard guard(state->lock);
        transport = state->urlSession;
    }
    if (!transport)
        return; // the client is gone, and its uploads with it
    post(*transport, upload->runs[upload->next], upload->configuration, [upload](auto outcome) {
        if (auto* failure = std::get_if<AnalyticsFailure>(&outcome)) {
            std::vector<BufferedEvent> unsent;
            // Every run before `next` is full, so this is the index of the first unsent event in
            // the flat `sequences`: run 1 at batch size 2 starts at 2. The failed run goes back
            // together with those after it.
            size_t position = upload->next * size_t(upload->configuration.maxBatchSize);
            for (size_t i = upload->next; i < upload->runs.size(); ++i) {
                for (const AnalyticsEvent& event : upload->runs[i])
                    unsent.push_back({upload->sequences[position++], event});
            }
            upload->result.failure = *failure;
            return upload->done(std::move(upload->result), std::move(unsent));
        }
        upload->result.responses.append(std::get<IngestResponse>(outcome));
        // Advances only after success, and the next run is posted only from here, so responses are
        // collected in run order.
        ++upload->next;
        postNext(upload);
    });
}

void AnalyticsLite::post(AnalyticsTransport& transport,
                         const QList<AnalyticsEvent>& events,
                         const Configuration& configuration,
                         std::function<void(std::variant<IngestResponse, AnalyticsFailure>)> done)
{
    if (events.size() > AnalyticsLiteError::maxEventsPerRequest)
        return done(AnalyticsLiteError::invalidBatchSize(events.size()));
    AnalyticsTransport::Request request;
    request.url = configuration.endpoint;
    request.headers = {{"Content-Type", "application/json"},
                       {"Authorization", "Bearer " + configuration.apiKey.toUtf8()}};
    request.body = IngestRequest{events}.toJson();
    transport.post(std::move(request),
                   [done = std::move(done)](AnalyticsTransport::Reply reply) { done(responseOf(reply)); });
}

std::variant<IngestResponse, AnalyticsFailure> AnalyticsLite::responseOf(const AnalyticsTransport::Reply& reply)
{
    // The order decides which failure is reported: a transport error wins over a status, and a bad
    // status over an empty body.
    if (reply.transportError)
        return AnalyticsFailure::transport(*reply.transportError);
    // -1 stands for the missing status code; the message is always given with it, so the number
    // does not show in the description.
    if (!reply.status)
        return AnalyticsLiteError::httpStatus(-1, QStringLiteral("The ingest endpoint returned a non-HTTP response."));
    if (*reply.status < 200 || *reply.status > 299)
        return AnalyticsLiteError::httpStatus(*reply.status, errorMessage(reply.body));
    if (reply.body.isEmpty())
        return AnalyticsLiteError::emptyResponse();
    QString error;
    if (std::optional<IngestResponse> response = IngestResponse::fromJson(reply.body, error))
        return *response;
    return AnalyticsFailure::response(error);
}
