#pragma once

#include <QString>

// Where start-up finds the ingest API key: "Bonkly/analytics.conf" in the user's configuration folder, or,
// when that file does not exist, "share/bonkly/analytics.conf" below the installation prefix. The key is a
// secret: it is read, trimmed and handed to the client, never logged.
class AnalyticsKeyFile
{
public:
    // `configHome` is $XDG_CONFIG_HOME (QStandardPaths::GenericConfigLocation); `installPrefix` the prefix
    // the program runs from.
    AnalyticsKeyFile(QString configHome, QString installPrefix);

    QString userPath() const;
    QString installedPath() const;
    // The trimmed contents of the first of the two files that exists; empty when neither can be read.
    QString apiKey() const;

private:
    QString m_configHome;
    QString m_installPrefix;
};
