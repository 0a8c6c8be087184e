#pragma once

#include "analytics/AnalyticsEvent.h"
#include "analytics/AnalyticsLiteError.h"
#include "analytics/AnalyticsResult.h"
#include "analytics/AnalyticsTransport.h"
#include "analytics/NotificationOptions.h"

#include <QMap>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// The program's one usage-analytics client: checks and buffers events, and uploads the buffer in requests of
// `maxBatchSize` events once it holds a full batch. No timer, no retry schedule, nothing on disk, no logging.
// Thread: any. A mutex guards the configuration and the buffer and is never held across a request. A
// completion runs at once on the calling thread when nothing is posted, otherwise on the transport's thread.
// Destroying a client abandons its uploads without running their completions.
class AnalyticsLite
{
public:
    struct Configuration
    {
        QString apiKey; // bearer secret: sent, never logged nor put in an error text
        QUrl endpoint;  // the events URL; https, or plain http to a loopback host
        int maxBatchSize;
        std::optional<NotificationOptions> defaultNotification;

        // Clamps `maxBatchSize` to 1..250.
        Configuration(QString apiKey,
                      QUrl endpoint,
                      int maxBatchSize,
                      std::optional<NotificationOptions> defaultNotification);
    };

    using Completion = std::function<void(const AnalyticsResult&)>;

    static constexpr const char* ingestPath = "api/v1/events";
    // The buffer keeps at most this many batches and drops the events tracked longest ago beyond them, also
    // where failed uploads have put older events back behind newer ones.
    static constexpr int bufferLimitInBatches = 20;

    // The build's ingest base address (empty unless the build sets one) and its events URL.
    static QUrl defaultBaseURL();
    static QUrl defaultEndpoint();
    // `baseURL` with "/api/v1/events" appended, unless its path already ends in it.
    static QUrl ingestURL(const QUrl& baseURL);

    // The process-wide client, unconfigured until start-up calls `configure`, over the network transport.
    // First use on the main thread, which then runs its requests.
    static AnalyticsLite& shared();

    AnalyticsLite(std::optional<Configuration> configuration, std::shared_ptr<AnalyticsTransport> urlSession);
    AnalyticsLite(const AnalyticsLite&) = delete;
    AnalyticsLite& operator=(const AnalyticsLite&) = delete;

    // Replaces the configuration; a null `urlSession` keeps the current transport. The buffer is kept.
    void configure(QString apiKey,
                   QUrl endpoint,
                   int maxBatchSize,
                   std::optional<NotificationOptions> defaultNotification,
                   std::shared_ptr<AnalyticsTransport> urlSession = nullptr);

    // Fills the event's notification gaps from the defaults, validates it and buffers it; when the buffer then
    // holds a full batch, uploads the whole buffer. A refused event is not buffered.
    void track(AnalyticsEvent event, Completion completion = {});
    // Stamps the current time and a notification of the three texts (no description), then as above.
    void track(QString eventName,
               std::optional<QString> userAnonID,
               std::optional<QString> sessionID,
               QMap<QString, AnalyticsValue> metadata,
               std::optional<QString> dedupeKey,
               std::optional<QString> notificationTitle,
               std::optional<QString> notificationBody,
               std::optional<QString> sound,
               Completion completion = {});
    // Uploads everything buffered. On failure the failed request's events and those after it go back to the
    // front of the buffer in order; the responses of the requests accepted before it are still reported.
    void flush(Completion completion = {});

private:
    struct State;
    struct BufferedEvent;
    struct Upload;
    using SendCompletion = std::function<void(AnalyticsResult, std::vector<BufferedEvent> unsent)>;

    static std::variant<Configuration, AnalyticsLiteError> currentConfiguration(const State& state);
    static AnalyticsEvent applyingDefaultNotification(AnalyticsEvent event,
                                                      const std::optional<NotificationOptions>& defaults);
    static std::optional<AnalyticsLiteError> validate(const AnalyticsEvent& event);
    static std::optional<AnalyticsLiteError>
    validateOptional(const std::optional<QString>& value, const QString& fieldName, int maxLength);
    static std::optional<QString> errorMessage(const QByteArray& body);

    static void dropOldestBeyondLimit(State& state);
    static void send(const std::shared_ptr<State>& state, std::vector<BufferedEvent> events, SendCompletion done);
    static void postNext(const std::shared_ptr<Upload>& upload);
    static void post(AnalyticsTransport& transport,
                     const QList<AnalyticsEvent>& events,
                     const Configuration& configuration,
                     std::function<void(std::variant<IngestResponse, AnalyticsFailure>)> done);
    static std::variant<IngestResponse, AnalyticsFailure> responseOf(const AnalyticsTransport::Reply& reply);

    std::shared_ptr<State> m_state;
};
