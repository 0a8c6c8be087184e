/*
 * Lists the windows that an X11 window manager looks after, grouped into applications, and asks
 * them to minimise or close. Each public call opens a Connection, works through it and lets its
 * destructor deliver the queued requests and close it. For a listing, managedWindows gathers the
 * facts of each window, classify derives its policy, and runningApplications merges windows of the
 * same process. The window IDs stored there are what hide and requestClose later act on, over a
 * new connection, so a window may have vanished in between.
 */
#include "platform/workspace/EwmhWindowControl.h"

#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

namespace {

constexpr uint32_t iconicState = 3; // ICCCM WM_STATE value

// One connection with the EWMH atoms interned; empty when the display cannot be reached.
struct Connection
{
    xcb_ewmh_connection_t ewmh{};
    int screen = 0;
    bool open = false;

    // open becomes true only when the connection and the EWMH atoms are both ready. On failure the
    // constructor disconnects by itself, and the destructor then does nothing. Callers must check
    // open before using any other member.
    explicit Connection(const QByteArray& displayName)
    {
        if (displayName.isEmpty())
            return;
        xcb_connection_t* connection = xcb_connect(displayName.constData(), &screen);
        // xcb_connect returns an object even when it fails, and that object still has to be
        // released with xcb_disconnect.
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return;
        }
        xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection, &ewmh);
        open = xcb_ewmh_init_atoms_replies(&ewmh, cookies, nullptr) != 0;
        if (!open)
            xcb_disconnect(connection);
    }
    ~Connection()
    {
        if (!open)
            return;
        // A round trip, so the server has handled every request before the socket closes.
        free(xcb_get_input_focus_reply(ewmh.connection, xcb_get_input_focus(ewmh.connection), nullptr));
        // The wipe frees only what the EWMH helper allocated; the connection itself is closed
        // separately, afterwards.
        xcb_ewmh_connection_wipe(&ewmh);
        xcb_disconnect(ewmh.connection);
    }
    // A copy would disconnect the same connection a second time in its destructor.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_connection_t* raw() const { return ewmh.connection; }
    xcb_window_t root() const { return ewmh.screens[screen]->root; }

    // Costs a round trip per call, so callers look an atom up once before their window loop. The
    // atom is created if the server does not know it yet; XCB_ATOM_NONE means that the request
    // failed.
    xcb_atom_t atom(const char* name) const
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(raw(), xcb_intern_atom(raw(), 0, strlen(name), name), nullptr), &free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // Only queues the event. destination is the window whose clients receive it, while window is
    // the one it speaks about; the two differ when the root window is addressed. data may hold at
    // most five values, the capacity of data32, and the words not given stay zero.
    void sendClientMessage(xcb_window_t destination,
                           uint32_t eventMask,
                           xcb_window_t window,
                           xcb_atom_t type,
                           std::initializer_list<uint32_t> data) const
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        std::copy(data.begin(), data.end(), event.data.data32);
        xcb_send_event(raw(), 0, destination, eventMask, reinterpret_cast<const char*>(&event));
    }
};

bool containsAtom(const xcb_ewmh_get_atoms_reply_t& atoms, xcb_atom_t atom)
{
    return std::find(atoms.atoms, atoms.atoms + atoms.atoms_len, atom) != atoms.atoms + atoms.atoms_len;
}

struct WindowFacts
{
    xcb_window_t window = XCB_WINDOW_NONE;
    uint32_t pid = 0;
    QByteArray host;
    RunningApplication::ActivationPolicy policy = RunningApplication::ActivationPolicy::regular;
};

// Collects the replies to two requests already sent. A window without a type counts as regular. A
// dock or desktop type wins over any other listed type, and a window with only special types, such
// as a utility window, is an accessory. The skip-taskbar state then lowers only a regular window,
// so a dock that also skips the task bar stays prohibited.
RunningApplication::ActivationPolicy
classify(Connection& c, xcb_get_property_cookie_t type, xcb_get_property_cookie_t state)
{
    using Policy = RunningApplication::ActivationPolicy;
    Policy policy = Policy::regular;
    xcb_ewmh_get_atoms_reply_t types;
    if (xcb_ewmh_get_wm_window_type_reply(&c.ewmh, type, &types, nullptr)) {
        if (containsAtom(types, c.ewmh._NET_WM_WINDOW_TYPE_DOCK) ||
            containsAtom(types, c.ewmh._NET_WM_WINDOW_TYPE_DESKTOP))
            policy = Policy::prohibited;
        else if (!containsAtom(types, c.ewmh._NET_WM_WINDOW_TYPE_NORMAL) &&
                 !containsAtom(types, c.ewmh._NET_WM_WINDOW_TYPE_DIALOG))
            policy = Policy::accessory;
        xcb_ewmh_get_atoms_reply_wipe(&types);
    }
    xcb_ewmh_get_atoms_reply_t states;
    if (xcb_ewmh_get_wm_state_reply(&c.ewmh, state, &states, nullptr)) {
        if (policy == Policy::regular && containsAtom(states, c.ewmh._NET_WM_STATE_SKIP_TASKBAR))
            policy = Policy::accessory;
        xcb_ewmh_get_atoms_reply_wipe(&states);
    }
    return policy;
}

// Sends the requests for all windows first and reads the replies in a second pass. Waiting after
// each request would cost four round trips per window: 160 for 40 windows. Both loops run over the
// same client list, so cookies[i] belongs to clients.windows[i], and the list may be wiped only
// after the second loop.
QList<WindowFacts> managedWindows(Connection& c)
{
    xcb_ewmh_get_windows_reply_t clients;
    if (!xcb_ewmh_get_client_list_reply(&c.ewmh, xcb_ewmh_get_client_list(&c.ewmh, c.screen), &clients, nullptr))
        return {};
    struct Cookies
    {
        xcb_get_property_cookie_t pid, machine, type, state;
    };
    QList<Cookies> cookies;
    for (uint32_t i = 0; i < clients.windows_len; ++i) {
        const xcb_window_t window = clients.windows[i];
        cookies.append({xcb_ewmh_get_wm_pid(&c.ewmh, window),
                        xcb_icccm_get_wm_client_machine(c.raw(), window),
                        xcb_ewmh_get_wm_window_type(&c.ewmh, window),
                        xcb_ewmh_get_wm_state(&c.ewmh, window)});
    }
    QList<WindowFacts> windows;
    for (uint32_t i = 0; i < clients.windows_len; ++i) {
        WindowFacts facts;
        facts.window = clients.windows[i];
        // A window that names no process, or is already gone, gets 0, which keeps it out of the
        // grouping.
        if (!xcb_ewmh_get_wm_pid_reply(&c.ewmh, cookies[i].pid, &facts.pid, nullptr))
            facts.pid = 0;
        xcb_icccm_get_text_property_reply_t machine;
        if (xcb_icccm_get_wm_client_machine_reply(c.raw(), cookies[i].machine, &machine, nullptr)) {
            // The property text comes with a length and need not end in a null byte. It is copied
            // here because the wipe frees it.
            facts.host = QByteArray(machine.name, machine.name_len);
            xcb_icccm_get_text_property_reply_wipe(&machine);
        }
        facts.policy = classify(c, cookies[i].type, cookies[i].state);
        windows.append(facts);
    }
    xcb_ewmh_get_windows_reply_wipe(&clients);
    return windows;
}

QByteArray ownHostName()
{
    // The zeroed buffer and the size reduced by one keep the name terminated even if it is cut
    // short.
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return QByteArray(name);
}

} // namespace

EwmhWindowControl::EwmhWindowControl(QByteArray displayName)
    : m_displayName(std::move(displayName))
{}

QList<RunningApplication> EwmhWindowControl::runningApplications() const
{
    Connection c(m_displayName);
    if (!c.open)
        return {};
    using Policy = RunningApplication::ActivationPolicy;
    const QByteArray host = ownHostName();
    const qint64 ownPid = getpid();
    QList<RunningApplication> applications;
    // Runs parallel to applications: both grow together, also for windows without a pid, so an
    // index into one fits the other.
    QList<QByteArray> keys; // host and pid of each application; windows without a pid stand alone
    for (const WindowFacts& facts : managedWindows(c)) {
        // The host is part of the key because X clients can run on other machines, where the same
        // pid means another process.
        const QByteArray key = facts.host + '/' + QByteArray::number(facts.pid);
        const qsizetype index = facts.pid == 0 ? -1 : keys.indexOf(key);
        if (index < 0) {
            RunningApplication application;
            application.processIdentifier = facts.pid;
            // A window that names no host is taken to be local.
            application.isCurrentProcess = facts.pid == ownPid && (facts.host.isEmpty() || facts.host == host);
            application.activationPolicy = facts.policy;
            applications.append(application);
            keys.append(key);
        }
        // Taken only after the append, which may move the elements. The minimum below depends on
        // the order in which ActivationPolicy declares its values. A process with a dock and a
        // normal window ends up regular, with only the normal window in its list.
        RunningApplication& application = applications[index < 0 ? applications.size() - 1 : index];
        // The most ordinary window decides: regular before accessory before prohibited.
        application.activationPolicy = std::min(application.activationPolicy, facts.policy);
        if (facts.policy == Policy::regular)
            application.windows.append(facts.window);
    }
    return applications;
}

// The messages are only queued in the loop; the round trip in the Connection destructor sends them
// out. An application without task-bar windows has an empty list, and nothing happens.
void EwmhWindowControl::hide(const RunningApplication& application) const
{
    Connection c(m_displayName);
    if (!c.open)
        return;
    const xcb_atom_t changeState = c.atom("WM_CHANGE_STATE");
    for (const quint32 window : application.windows) {
        // Sent to the root window with both substructure masks, because that is where the window
        // manager listens for such requests; the window itself would not act on it.
        c.sendClientMessage(c.root(),
                            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                            window,
                            changeState,
                            {iconicState});
    }
}

// Decides the route once for all windows, then checks each window separately, so one that refuses
// or has vanished does not stop the others.
void EwmhWindowControl::requestClose(const RunningApplication& application) const
{
    Connection c(m_displayName);
    if (!c.open)
        return;
    xcb_ewmh_get_atoms_reply_t supported;
    // Stays false when the list of supported hints cannot be read, which leads to the direct
    // message below.
    bool managerCloses = false;
    if (xcb_ewmh_get_supported_reply(&c.ewmh, xcb_ewmh_get_supported(&c.ewmh, c.screen), &supported, nullptr)) {
        managerCloses = containsAtom(supported, c.ewmh._NET_CLOSE_WINDOW);
        xcb_ewmh_get_atoms_reply_wipe(&supported);
    }
    const xcb_atom_t protocols = c.atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = c.atom("WM_DELETE_WINDOW");
    for (const quint32 window : application.windows) {
        xcb_icccm_get_wm_protocols_reply_t offered;
        if (!xcb_icccm_get_wm_protocols_reply(
                c.raw(), xcb_icccm_get_wm_protocols(c.raw(), window, protocols), &offered, nullptr))
            continue;
        // Evaluated before the wipe, which frees the atoms being searched.
        const bool takesDelete = std::find(offered.atoms, offered.atoms + offered.atoms_len, deleteWindow) !=
                                 offered.atoms + offered.atoms_len;
        xcb_icccm_get_wm_protocols_reply_wipe(&offered);
        if (!takesDelete)
            continue;
        // The first route goes through the window manager, the second straight to the client,
        // where the protocol atom is the message type and the first data word says which protocol
        // is meant.
        if (managerCloses)
            xcb_ewmh_request_close_window(
                &c.ewmh, c.screen, window, XCB_CURRENT_TIME, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        else
            c.sendClientMessage(window, XCB_EVENT_MASK_NO_EVENT, window, protocols, {deleteWindow, XCB_CURRENT_TIME});
    }
}
