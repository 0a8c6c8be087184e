#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Collects every message that Qt's logging (qWarning, qDebug...) produces while it lives, from any thread,
// instead of letting it reach stderr. One at a time per process.
class QtMessageCapture
{
public:
    QtMessageCapture();
    ~QtMessageCapture();
    QtMessageCapture(const QtMessageCapture&) = delete;
    QtMessageCapture& operator=(const QtMessageCapture&) = delete;

    QStringList messages() const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    mutable QMutex m_mutex;
    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
};
