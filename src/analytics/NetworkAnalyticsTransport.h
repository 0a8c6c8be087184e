#pragma once

#include "analytics/AnalyticsTransport.h"

#include <QSslConfiguration>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// The transport over QNetworkAccessManager. Lives on the thread that created it (the main thread in the
// program), whose event loop runs the requests; posts from other threads hop there.
class NetworkAnalyticsTransport : public AnalyticsTransport
{
public:
    // `sslConfiguration` is applied to every request (tests add their own CA to it).
    explicit NetworkAnalyticsTransport(QSslConfiguration sslConfiguration = QSslConfiguration::defaultConfiguration());
    ~NetworkAnalyticsTransport() override;

    void post(Request request, Completion completion) override;

private:
    void start(const Request& request, Completion completion);

    QSslConfiguration m_sslConfiguration;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};
