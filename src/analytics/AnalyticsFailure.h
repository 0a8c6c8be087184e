#pragma once

#include "analytics/AnalyticsLiteError.h"

#include <QString>
#include <optional>

// Why tracking or an upload failed: one of the client's own errors, or the text that the transport or the
// response reader reported. Never carries the API key.
class AnalyticsFailure
{
public:
    enum class Source
    {
        client,
        transport,
        response
    };

    AnalyticsFailure(AnalyticsLiteError error);
    static AnalyticsFailure transport(QString message);
    static AnalyticsFailure response(QString message);

    Source source() const { return m_source; }
    // Present exactly when the source is `client`.
    const std::optional<AnalyticsLiteError>& clientError() const { return m_clientError; }
    QString description() const;

private:
    AnalyticsFailure(Source source, QString message);

    Source m_source;
    std::optional<AnalyticsLiteError> m_clientError;
    QString m_message;
};
