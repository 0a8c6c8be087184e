#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

// A certificate for 127.0.0.1 made at test time with the openssl command, valid for two days. Hand
// `serverConfiguration()` to an HttpCaptureServer and add `certificate()` as a CA to the client's requests.
class SelfSignedCertificate
{
public:
    SelfSignedCertificate();

    bool isValid() const { return !m_certificate.isNull() && !m_key.isNull(); }
    // Why making it failed, for the test's message.
    QString error() const { return m_error; }
    QSslCertificate certificate() const { return m_certificate; }
    QSslConfiguration serverConfiguration() const;

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
    QString m_error;
};
