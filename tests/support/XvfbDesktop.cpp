/*
 * Starts Xvfb, reads the display number it picked, then starts openbox there and polls until it
 * has announced itself. The constructor blocks through all of this. A failure at either step
 * leaves m_displayName empty and the reason in m_failure.
 */
#include "support/XvfbDesktop.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QThread>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

// Whether a window manager has announced itself on the display's root window.
bool hasWindowManager(const QByteArray& display)
{
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    // xcb_connect() returns an object even on failure, and that one must be released too, so the
    // guard comes before the error check.
    const auto disconnect = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>(connection, &xcb_disconnect);
    if (xcb_connection_has_error(connection))
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const QByteArray name("_NET_SUPPORTING_WM_CHECK");
    // The 1 asks for an existing atom only: while nobody has created the name, the answer is
    // XCB_ATOM_NONE.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, name.size(), name.constData()), nullptr),
        &free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> property(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr),
        &free);
    return property && xcb_get_property_value_length(property.get()) > 0;
}

} // namespace

XvfbDesktop::XvfbDesktop()
{
    // A server without a window manager counts as a failure, though Xvfb itself runs on until
    // destruction.
    if (startServer() && !startWindowManager())
        m_displayName.clear();
}

XvfbDesktop::~XvfbDesktop()
{
    // The window manager goes first, while its display still exists.
    for (QProcess* process : {&m_windowManager, &m_xvfb}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(10000))
            process->kill();
    }
}

bool XvfbDesktop::startServer()
{
    // -displayfd picks a free display number and writes it to our stdout once the server accepts clients.
    m_xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"});
    QDeadlineTimer deadline(30000);
    QByteArray output;
    // The number may arrive in pieces, so reading goes on up to the newline. The short waits let
    // the loop notice a server that has exited or the 30-second limit.
    while (!output.contains('\n') && !deadline.hasExpired() && m_xvfb.state() != QProcess::NotRunning) {
        m_xvfb.waitForReadyRead(200);
        output += m_xvfb.readAllStandardOutput();
    }
    if (!output.contains('\n')) {
        m_failure = QStringLiteral("Xvfb did not start: ") + m_xvfb.errorString();
        return false;
    }
    // Output of "99\n" becomes ":99".
    m_displayName = ":" + output.trimmed();
    return true;
}

bool XvfbDesktop::startWindowManager()
{
    // Its own configuration folder, so no user's settings reach it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromLatin1(m_displayName));
    environment.insert("HOME", m_config.path());
    environment.insert("XDG_CONFIG_HOME", m_config.path());
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    m_windowManager.setProcessEnvironment(environment);
    // What openbox prints as errors goes to the test's own stderr, since m_failure does not carry
    // it.
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.start("openbox", {"--sm-disable"});
    if (!m_windowManager.waitForStarted(10000)) {
        m_failure = QStringLiteral("openbox did not start: ") + m_windowManager.errorString();
        return false;
    }
    // A started process does not yet manage the display, so its property on the root window is
    // awaited, with a new connection for each try.
    QDeadlineTimer deadline(30000);
    while (!hasWindowManager(m_displayName)) {
        if (deadline.hasExpired() || m_windowManager.state() == QProcess::NotRunning) {
            m_failure = QStringLiteral("openbox did not take the display");
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}
