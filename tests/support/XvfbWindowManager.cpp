/*
 * Starts Xvfb and plays the window manager itself over one xcb connection: it announces its
 * features on the root window, lists made-up client windows there and collects the client messages
 * that reach it. The constructor does the start and the announcement, addClient() then extends the
 * list, and takeRequests() drains what has arrived. An empty m_displayName marks a failed start.
 * The other methods use m_connection unchecked, so they need a start that succeeded.
 */
#include "support/XvfbWindowManager.h"

#include <QDeadlineTimer>
#include <cstdlib>
#include <cstring>
#include <memory>

XvfbWindowManager::XvfbWindowManager(bool supportsCloseWindow)
{
    // -displayfd picks a free display number and writes it to our stdout once the server accepts clients.
    m_xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x240x24"});
    QDeadlineTimer deadline(30000);
    QByteArray output;
    while (!output.contains('\n') && !deadline.hasExpired() && m_xvfb.state() != QProcess::NotRunning) {
        m_xvfb.waitForReadyRead(200);
        output += m_xvfb.readAllStandardOutput();
    }
    if (!output.contains('\n'))
        return;
    m_displayName = ":" + output.trimmed();
    m_connection = xcb_connect(m_displayName.constData(), nullptr);
    // A broken connection stays in m_connection, because the destructor still has to release it.
    if (xcb_connection_has_error(m_connection)) {
        m_displayName.clear();
        return;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    becomeWindowManager(supportsCloseWindow);
}

XvfbWindowManager::~XvfbWindowManager()
{
    // The constructor may have returned before it connected.
    if (m_connection)
        xcb_disconnect(m_connection);
    m_xvfb.terminate();
    m_xvfb.waitForFinished(10000);
}

xcb_atom_t XvfbWindowManager::atom(const QByteArray& name) const
{
    // The 0 lets the server create a name it does not know yet. xcb allocates replies with
    // malloc(), hence free() as the deleter.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, name.size(), name.constData()), nullptr),
        &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray XvfbWindowManager::atomName(xcb_atom_t atom) const
{
    std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&free)> reply(
        xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr), &free);
    if (!reply)
        return {};
    // The name in the reply has no terminating null, so its length must be passed along.
    return QByteArray(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

// Replaces the whole property with a list of 32-bit atoms. Each name costs a round trip through
// atom(), while the change itself may wait in xcb's buffer, so callers flush afterwards.
void XvfbWindowManager::setAtoms(xcb_window_t window, const QByteArray& property, const QList<QByteArray>& names)
{
    QList<xcb_atom_t> atoms;
    for (const QByteArray& name : names)
        atoms.append(atom(name));
    xcb_change_property(m_connection,
                        XCB_PROP_MODE_REPLACE,
                        window,
                        atom(property),
                        XCB_ATOM_ATOM,
                        32,
                        atoms.size(),
                        atoms.constData());
}

void XvfbWindowManager::becomeWindowManager(bool supportsCloseWindow)
{
    // The server grants SubstructureRedirect on a root window to one client at a time, and holding
    // it is what makes that client the window manager. Messages sent to the root under these masks
    // are delivered to it, which is how takeRequests() gets them.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    const xcb_window_t check = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, 0, check, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, 0, 0, nullptr);
    // EWMH wants the property on both windows, naming the child each time. A client can then tell
    // a live manager from a value left behind on the root by one that has gone.
    for (const xcb_window_t window : {m_root, check}) {
        xcb_change_property(m_connection,
                            XCB_PROP_MODE_REPLACE,
                            window,
                            atom("_NET_SUPPORTING_WM_CHECK"),
                            XCB_ATOM_WINDOW,
                            32,
                            1,
                            &check);
    }
    QList<QByteArray> supported{"_NET_CLIENT_LIST", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE"};
    // Left out on request, so a client that reads _NET_SUPPORTED meets a manager without this
    // feature.
    if (supportsCloseWindow)
        supported.append("_NET_CLOSE_WINDOW");
    setAtoms(m_root, "_NET_SUPPORTED", supported);
    // With zero elements the property exists but lists no window until addClient() runs.
    xcb_change_property(
        m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32, 0, nullptr);
    xcb_flush(m_connection);
}

// Creates a window without mapping it and makes it known through _NET_CLIENT_LIST. An empty or
// unset field leaves its property off, so a test can model a window that tells no pid, host, type
// or state.
quint32 XvfbWindowManager::addClient(const Client& client)
{
    const xcb_window_t window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection,
                      0,
                      window,
                      m_root,
                      0,
                      0,
                      10,
                      10,
                      0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT,
                      0,
                      nullptr);
    if (client.pid) {
        xcb_change_property(
            m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &*client.pid);
    }
    if (!client.host.isEmpty()) {
        xcb_change_property(m_connection,
                            XCB_PROP_MODE_REPLACE,
                            window,
                            XCB_ATOM_WM_CLIENT_MACHINE,
                            XCB_ATOM_STRING,
                            8,
                            client.host.size(),
                            client.host.constData());
    }
    if (!client.types.isEmpty())
        setAtoms(window, "_NET_WM_WINDOW_TYPE", client.types);
    if (!client.states.isEmpty())
        setAtoms(window, "_NET_WM_STATE", client.states);
    if (client.takesDeleteWindow)
        setAtoms(window, "WM_PROTOCOLS", {"WM_DELETE_WINDOW"});
    // Listed only after its properties are set, so whoever finds the window in the list can read
    // them at once.
    m_clients.append(window);
    // The full list is written anew in the order of adding, since EWMH lists the oldest window
    // first.
    xcb_change_property(m_connection,
                        XCB_PROP_MODE_REPLACE,
                        m_root,
                        atom("_NET_CLIENT_LIST"),
                        XCB_ATOM_WINDOW,
                        32,
                        m_clients.size(),
                        m_clients.constData());
    xcb_flush(m_connection);
    return window;
}

QList<XvfbWindowManager::Request> XvfbWindowManager::takeRequests()
{
    // The reply is thrown away; the round trip matters. The server answers in order, so once the
    // reply is here, the events sent before it are in xcb's queue and the polling below finds
    // them.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    QList<Request> requests;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The top bit marks an event made by another client's SendEvent: 0xa1 & 0x7f gives 33,
        // which is XCB_CLIENT_MESSAGE. Other kinds of event are freed and dropped.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            // atomName() waits for a reply, and events that come in meanwhile are taken by the
            // same loop. Of the message's five data words the first two are kept.
            requests.append(
                {atomName(message->type), message->window, message->data.data32[0], message->data.data32[1]});
        }
        free(event);
    }
    return requests;
}
