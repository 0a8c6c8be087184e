#pragma once

#include <QString>
#include <optional>

// The client's own error kinds, each with its user-facing description.
class AnalyticsLiteError
{
public:
    enum class Case
    {
        invalidConfiguration,
        invalidEvent,
        invalidBatchSize,
        httpStatus,
        notConfigured,
        emptyResponse
    };

    // The ceiling of events in one request, whatever batch size the client is configured with.
    static constexpr int maxEventsPerRequest = 250;

    static AnalyticsLiteError invalidConfiguration(QString message);
    static AnalyticsLiteError invalidEvent(QString message);
    static AnalyticsLiteError invalidBatchSize(qint64 count);
    static AnalyticsLiteError httpStatus(int code, std::optional<QString> message);
    static AnalyticsLiteError notConfigured();
    static AnalyticsLiteError emptyResponse();

    Case errorCase() const { return m_case; }
    QString message() const { return m_message.value_or(QString()); }
    qint64 number() const { return m_number; } // the count of invalidBatchSize, the code of httpStatus
    QString errorDescription() const;

    bool operator==(const AnalyticsLiteError&) const = default;

private:
    AnalyticsLiteError(Case errorCase, std::optional<QString> message, qint64 number);

    Case m_case;
    std::optional<QString> m_message;
    qint64 m_number;
};
