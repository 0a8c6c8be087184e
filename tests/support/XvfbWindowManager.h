#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <optional>
#include <xcb/xcb.h>

// A private Xvfb display with the test as its window manager: it owns the root window's redirection,
// publishes the EWMH lists, creates client windows with the properties a test gives and records the
// client messages that reach the root window or those windows.
class XvfbWindowManager
{
public:
    struct Client
    {
        std::optional<quint32> pid;
        QByteArray host;               // WM_CLIENT_MACHINE; empty: not set
        QList<QByteArray> types;       // _NET_WM_WINDOW_TYPE atom names; empty: not set
        QList<QByteArray> states;      // _NET_WM_STATE atom names
        bool takesDeleteWindow = true; // WM_DELETE_WINDOW in WM_PROTOCOLS
    };

    struct Request
    {
        QByteArray type; // the message's atom name
        quint32 window;
        quint32 data0;
        quint32 data1;
        bool operator==(const Request&) const = default;
    };

    // supportsCloseWindow: whether _NET_SUPPORTED lists _NET_CLOSE_WINDOW.
    explicit XvfbWindowManager(bool supportsCloseWindow = true);
    ~XvfbWindowManager();
    XvfbWindowManager(const XvfbWindowManager&) = delete;
    XvfbWindowManager& operator=(const XvfbWindowManager&) = delete;

    // Empty when Xvfb could not start.
    QByteArray displayName() const { return m_displayName; }

    // Creates the window and appends it to _NET_CLIENT_LIST.
    quint32 addClient(const Client& client);
    // The messages received so far, after a round trip so that everything sent before has arrived.
    QList<Request> takeRequests();

    xcb_atom_t atom(const QByteArray& name) const;
    QByteArray atomName(xcb_atom_t atom) const;

private:
    void becomeWindowManager(bool supportsCloseWindow);
    void setAtoms(xcb_window_t window, const QByteArray& property, const QList<QByteArray>& names);

    QProcess m_xvfb;
    QByteArray m_displayName;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    QList<xcb_window_t> m_clients;
};
