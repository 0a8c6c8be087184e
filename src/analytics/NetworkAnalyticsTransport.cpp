/*
 * Sends requests through Qt's network manager and reports each result through a completion. post()
 * moves the call to the manager's thread, and start() configures the request and connects the
 * reply's signals. The handlers of one reply share a body buffer and a flag that marks an
 * oversized response. When the reply finishes, replyOf() sorts the result into an error text, or a
 * body with the HTTP status if there is one.
 */
#include "analytics/NetworkAnalyticsTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// A finished 200 gives status and body, and so does a 404 despite its error code. A 200 whose
// connection broke midway gives just the error text, so a partial body is not taken for an answer.
AnalyticsTransport::Reply replyOf(QNetworkReply& reply, QByteArray body)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An error status comes with an error code of its own; any other error means the exchange broke off.
    if (status.isValid() && (reply.error() == QNetworkReply::NoError || status.toInt() >= 400))
        return {std::nullopt, status.toInt(), std::move(body)};
    if (reply.error() != QNetworkReply::NoError)
        return {reply.errorString(), std::nullopt, {}};
    return {std::nullopt, std::nullopt, std::move(body)};
}

} // namespace

NetworkAnalyticsTransport::NetworkAnalyticsTransport(QSslConfiguration sslConfiguration)
    : m_sslConfiguration(std::move(sslConfiguration))
    , m_manager(std::make_unique<QNetworkAccessManager>())
{}

NetworkAnalyticsTransport::~NetworkAnalyticsTransport()
{
    // Replies die with the manager; their completions must not run into a half-destroyed client.
    for (QNetworkReply* reply : m_manager->findChildren<QNetworkReply*>())
        reply->disconnect();
}

void NetworkAnalyticsTransport::post(Request request, Completion completion)
{
    // On the manager's own thread this runs at once, otherwise it is queued there. The lambda is
    // mutable so that the completion can be moved on.
    QMetaObject::invokeMethod(
        m_manager.get(),
        [this, request = std::move(request), completion = std::move(completion)]() mutable {
            start(request, std::move(completion));
        },
        Qt::AutoConnection);
}

void NetworkAnalyticsTransport::start(const Request& request, Completion completion)
{
    QNetworkRequest networkRequest(request.url);
    // Qt counts this in milliseconds, and zero turns the time-out off.
    networkRequest.setTransferTimeout(int(request.timeout.count()));
    // Redirects are followed only to the same scheme, host and port, so the headers and body do
    // not go to another server.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    networkRequest.setSslConfiguration(m_sslConfiguration);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    QNetworkReply* reply = m_manager->post(networkRequest, request.body);
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    // The flag must be set before abort(), because abort() emits finished() and that handler reads
    // the flag to choose its error.
    const auto abortWhenTooLarge = [reply, tooLarge](qint64 size) {
        if (size > maxResponseBytes && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    };
    // Refuses a declared oversize before the body arrives. Without a length header the value reads
    // as 0 and passes, leaving the check to the received bytes.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, abortWhenTooLarge] {
        abortWhenTooLarge(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, abortWhenTooLarge] {
        body->append(reply->readAll());
        abortWhenTooLarge(body->size());
    });
    QObject::connect(
        reply, &QNetworkReply::finished, reply, [reply, body, tooLarge, completion = std::move(completion)] {
            reply->deleteLater();
            // A reply aborted by its time-out is closed already; reading it would only make Qt complain.
            if (!*tooLarge && reply->isOpen())
                body->append(reply->readAll());
            // The last read above bypasses abortWhenTooLarge(), so the size is tested again.
            // Exactly maxResponseBytes is still accepted.
            if (*tooLarge || body->size() > maxResponseBytes) {
                completion({QStringLiteral("The ingest response is larger than 1 MiB."), std::nullopt, {}});
                return;
            }
            completion(replyOf(*reply, std::move(*body)));
        });
}
