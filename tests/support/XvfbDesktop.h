#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private Xvfb display with a real window manager (openbox) and no compositor, for widgets on the xcb
// platform as a user's plain X11 desktop shows them: the manager decides focus and stacking.
class XvfbDesktop
{
public:
    XvfbDesktop();
    ~XvfbDesktop();
    XvfbDesktop(const XvfbDesktop&) = delete;
    XvfbDesktop& operator=(const XvfbDesktop&) = delete;

    // Empty when Xvfb or the window manager could not start; failure() then says why.
    QByteArray displayName() const { return m_displayName; }
    QString failure() const { return m_failure; }

private:
    bool startServer();
    bool startWindowManager();

    QTemporaryDir m_config;
    QProcess m_xvfb;
    QProcess m_windowManager;
    QByteArray m_displayName;
    QString m_failure;
};
