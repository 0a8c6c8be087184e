/*
 * Asks Qt for a system tray in start() and, if there is none, arms a single-shot timer whose
 * timeout asks again and logs if it is still missing.
 */
#include "app/TrayHostCheck.h"

#include "common/Diagnostics.h"

#include <QSystemTrayIcon>

TrayHostCheck::TrayHostCheck(int delayMs, QObject* parent)
    : QObject(parent)
{
    m_secondLook.setSingleShot(true);
    m_secondLook.setInterval(delayMs);
    connect(&m_secondLook, &QTimer::timeout, this, &TrayHostCheck::lookAgain);
}

void TrayHostCheck::start()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        m_secondLook.start();
}

void TrayHostCheck::lookAgain()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        Diagnostics::log(noTrayLine);
}
