/*
 * Builds the client's errors through named factories over one private constructor, and turns each
 * into text on request. The kind decides what the other two fields mean: the number is an event
 * count or a status code and otherwise 0, and the message is absent where the kind alone fixes the
 * text.
 */
#include "analytics/AnalyticsLiteError.h"

AnalyticsLiteError::AnalyticsLiteError(Case errorCase, std::optional<QString> message, qint64 number)
    : m_case(errorCase)
    , m_message(std::move(message))
    , m_number(number)
{}

AnalyticsLiteError AnalyticsLiteError::invalidConfiguration(QString message)
{
    return {Case::invalidConfiguration, std::move(message), 0};
}

AnalyticsLiteError AnalyticsLiteError::invalidEvent(QString message)
{
    return {Case::invalidEvent, std::move(message), 0};
}

AnalyticsLiteError AnalyticsLiteError::invalidBatchSize(qint64 count)
{
    return {Case::invalidBatchSize, std::nullopt, count};
}

AnalyticsLiteError AnalyticsLiteError::httpStatus(int code, std::optional<QString> message)
{
    return {Case::httpStatus, std::move(message), code};
}

AnalyticsLiteError AnalyticsLiteError::notConfigured()
{
    return {Case::notConfigured, std::nullopt, 0};
}

AnalyticsLiteError AnalyticsLiteError::emptyResponse()
{
    return {Case::emptyResponse, std::nullopt, 0};
}

QString AnalyticsLiteError::errorDescription() const
{
    switch (m_case) {
    case Case::invalidConfiguration:
    case Case::invalidEvent:
        return message();
    // For 251 events the text ends in "at most 250 events. Received 251."
    case Case::invalidBatchSize:
        return "A single ingest request can contain at most " + QString::number(maxEventsPerRequest) +
               " events. Received " + QString::number(m_number) + ".";
    case Case::httpStatus:
        // A message taken from the server's reply replaces the generic text with the code.
        if (m_message)
            return *m_message;
        return "Ingest request failed with HTTP " + QString::number(m_number) + ".";
    case Case::notConfigured:
        return QStringLiteral("AnalyticsLite has not been configured.");
    case Case::emptyResponse:
        return QStringLiteral("The ingest endpoint returned an empty response.");
    }
    // Reached only by a value outside the enumeration.
    return {};
}
