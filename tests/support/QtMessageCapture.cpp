/*
 * Routes Qt's log messages through a static handler, which finds the living capture through one
 * global pointer and appends to its list under its mutex.
 */
#include "support/QtMessageCapture.h"

#include <QMutexLocker>
#include <atomic>

namespace {

std::atomic<QtMessageCapture*> active{nullptr};

} // namespace

QtMessageCapture::QtMessageCapture()
{
    // Set before the handler goes in, so its first call already finds a capture.
    active = this;
    m_previous = qInstallMessageHandler(&QtMessageCapture::handle);
}

QtMessageCapture::~QtMessageCapture()
{
    active = nullptr;
    qInstallMessageHandler(m_previous);
}

QStringList QtMessageCapture::messages() const
{
    QMutexLocker locker(&m_mutex);
    return m_messages;
}

void QtMessageCapture::handle(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (QtMessageCapture* capture = active.load()) {
        QMutexLocker locker(&capture->m_mutex);
        capture->m_messages.append(message);
    }
}
