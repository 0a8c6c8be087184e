/*
 * Looks for the API key in two fixed places, the user's file before the installed one.
 */
#include "analytics/AnalyticsKeyFile.h"

#include <QFile>

AnalyticsKeyFile::AnalyticsKeyFile(QString configHome, QString installPrefix)
    : m_configHome(std::move(configHome))
    , m_installPrefix(std::move(installPrefix))
{}

QString AnalyticsKeyFile::userPath() const
{
    return m_configHome + QStringLiteral("/Bonkly/analytics.conf");
}

QString AnalyticsKeyFile::installedPath() const
{
    return m_installPrefix + QStringLiteral("/share/bonkly/analytics.conf");
}

QString AnalyticsKeyFile::apiKey() const
{
    for (const QString& path : {userPath(), installedPath()}) {
        QFile file(path);
        // Existence decides, not readability: a user file that exists but cannot be opened gives
        // an empty key, and the installed file is not tried.
        if (file.exists())
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }
    return {};
}
