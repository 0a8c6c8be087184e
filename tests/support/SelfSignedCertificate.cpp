/*
 * Runs the openssl command to write a P-256 key and a certificate signed with it into a temporary
 * folder, then loads both into memory. The folder goes when the constructor ends, so no file
 * outlives it. A failure leaves its reason in m_error.
 */
#include "support/SelfSignedCertificate.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // An unreadable file gives empty bytes, which Qt turns into a null certificate or key, so
    // isValid() reports it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

SelfSignedCertificate::SelfSignedCertificate()
{
    QTemporaryDir dir;
    const QString keyPath = dir.filePath("key.pem");
    const QString certificatePath = dir.filePath("certificate.pem");
    QProcess openssl;
    // Merges stderr into stdout, so that readAll() below brings openssl's own complaint into
    // m_error.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start("openssl",
                  {"req",
                   "-x509",
                   "-newkey",
                   "ec",
                   "-pkeyopt",
                   "ec_paramgen_curve:prime256v1",
                   "-nodes",
                   "-days",
                   "2",
                   "-subj",
                   "/CN=127.0.0.1",
                   "-addext",
                   "subjectAltName=IP:127.0.0.1",
                   "-keyout",
                   keyPath,
                   "-out",
                   certificatePath});
    // waitForFinished() is also false when openssl could not be started at all.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        m_error = "openssl failed: " + openssl.errorString() + "\n" + QString::fromLocal8Bit(openssl.readAll());
        return;
    }
    m_certificate = QSslCertificate(readAll(certificatePath), QSsl::Pem);
    m_key = QSslKey(readAll(keyPath), QSsl::Ec, QSsl::Pem);
    if (!isValid())
        m_error = "openssl wrote no usable certificate and key";
}

QSslConfiguration SelfSignedCertificate::serverConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(m_certificate);
    configuration.setPrivateKey(m_key);
    // The server asks its clients for no certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}
