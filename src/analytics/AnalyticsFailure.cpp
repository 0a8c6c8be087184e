/*
 * Builds failures that hold either a client error or a plain message, and describes both through
 * one call.
 */
#include "analytics/AnalyticsFailure.h"

AnalyticsFailure::AnalyticsFailure(AnalyticsLiteError error)
    : m_source(Source::client)
    , m_clientError(std::move(error))
{}

// Private and reached only through the two factories below, so a message is never paired with the
// client source.
AnalyticsFailure::AnalyticsFailure(Source source, QString message)
    : m_source(source)
    , m_message(std::move(message))
{}

AnalyticsFailure AnalyticsFailure::transport(QString message)
{
    return {Source::transport, std::move(message)};
}

AnalyticsFailure AnalyticsFailure::response(QString message)
{
    return {Source::response, std::move(message)};
}

QString AnalyticsFailure::description() const
{
    return m_clientError ? m_clientError->errorDescription() : m_message;
}
