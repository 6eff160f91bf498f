#include "WinHook.h"

#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLocale>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <X11/keysym.h>
#include <cstdlib>
#include <optional>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

// On X11 the hook talks to the server over a connection of its own (xcb_connect to $DISPLAY, the
// display Qt uses unless started with -display) rather than over Qt's: the root-window key events
// of the grabs then never pass through Qt's own X event handling and keyboard state, the grabs
// live exactly as long as this connection (the server drops them when it closes, also when the
// program dies), and the round trips of the checked grabs do not interleave with Qt's traffic.

namespace {

constexpr qint32 VirtualKeyPause = 19;
constexpr qint32 VirtualKeyF1 = 112;
constexpr int FunctionKeys = 24;
// Shift, Lock, Control and Mod1..Mod5. A key is grabbed with AnyModifier in one request; a server
// refuses that whole (granting nothing) as soon as another client holds one single combination,
// and only then is every combination grabbed on its own.
constexpr unsigned AllModifiers = 0xff;

struct KeyIdentity {
    xcb_keysym_t keysym;
    int qtKey;
};

std::optional<KeyIdentity> IdentityOf(qint32 virtualKey) {
    if (virtualKey == VirtualKeyPause)
        return KeyIdentity{XK_Pause, Qt::Key_Pause};
    const qint32 function = virtualKey - VirtualKeyF1;
    if (function >= 0 && function < FunctionKeys)
        return KeyIdentity{static_cast<xcb_keysym_t>(XK_F1 + function), Qt::Key_F1 + function};
    return std::nullopt;
}

std::optional<qint32> VirtualKeyOf(int qtKey) {
    if (qtKey == Qt::Key_Pause)
        return VirtualKeyPause;
    const int function = qtKey - Qt::Key_F1;
    if (function >= 0 && function < FunctionKeys)
        return VirtualKeyF1 + function;
    return std::nullopt;
}

// "Pause, F10 and F11" in the typist's language.
QString KeyNames(const QList<qint32>& virtualKeys) {
    QStringList names;
    for (qint32 virtualKey : virtualKeys)
        names << QKeySequence(IdentityOf(virtualKey)->qtKey).toString(QKeySequence::NativeText);
    return QLocale().createSeparatedList(names);
}

// Platforms without a typist to tell anything: tests.
// A Wayland session, also where this program itself runs on the session's X server (XWayland):
// the grabs then see keys only while an X11 window has the focus, never while the typist writes
// in a Wayland program.
bool IsWaylandSession() {
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QStringLiteral("wayland") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// How to have the keys anywhere all the same: the desktop's own keys, running --command.
QString DesktopKeysHint() {
    return WinHook::tr("To use them from any program, give keys of your desktop the command "
                       "\"Auralis2000 --command NAME\" (Auralis2000 --help lists the names).");
}

bool IsQuietPlatform() {
    const QString platform = QGuiApplication::platformName();
    return platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal");
}

struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};
// Replies, errors, events and key code lists that XCB hands over with malloc.
template <typename T> using XcbPointer = std::unique_ptr<T, FreeDeleter>;

struct ConnectionDeleter {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
struct SymbolsDeleter {
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};

} // namespace

// A QObject so that it can filter the application's events and receive queued calls that die
// with it.
struct WinHook::Private : public QObject {
    explicit Private(WinHook* hook) : q(hook) {}
    ~Private() override;

    void Connect();
    // Grabs every key of `keys` in every modifier state, as far as other clients let it; returns
    // the keys refused in at least one state, in the order of `keys`.
    QList<qint32> Grab();
    void Ungrab();
    void Regrab();
    void Drain();
    void ScheduleDrain();
    // The keys the application-wide filter reports (none: the filter is removed).
    void CatchInApplication(const QList<qint32>& virtualKeys);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Sends KeyDown; false when a receiver deleted the hook, which then must not be touched.
    bool Report(qint32 virtualKey, bool& consumed);

    WinHook* q;
    QList<qint32> keys;
    bool connectionFailed = false;
    // Declared before `symbols`, which needs it until freed.
    std::unique_ptr<xcb_connection_t, ConnectionDeleter> connection;
    std::unique_ptr<xcb_key_symbols_t, SymbolsDeleter> symbols;
    xcb_window_t root = XCB_WINDOW_NONE;
    std::unique_ptr<QSocketNotifier> notifier;
    bool drainPosted = false;
    // Key codes grabbed by this connection, with the key each reports.
    QHash<xcb_keycode_t, qint32> grabbed;
    QSet<qint32> caught;
};

WinHook::Private::~Private() {
    CatchInApplication({});
    notifier.reset();
    Ungrab();
    symbols.reset();
}

void WinHook::Private::Connect() {
    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, ConnectionDeleter> opened(
        xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(opened.get())) {
        connectionFailed = true;
        return;
    }
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(opened.get()));
    for (int i = 0; i < screenNumber && screen.rem > 0; ++i)
        xcb_screen_next(&screen);
    symbols.reset(xcb_key_symbols_alloc(opened.get()));
    if (screen.rem <= 0 || !symbols) {
        symbols.reset();
        connectionFailed = true;
        return;
    }
    root = screen.data->root;
    connection = std::move(opened);
    notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection.get()),
                                                 QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, this, [this] { Drain(); });
}

QList<qint32> WinHook::Private::Grab() {
    struct Request {
        xcb_keycode_t code;
        xcb_void_cookie_t cookie;
    };
    const auto grabKey = [this](xcb_keycode_t code, unsigned modifiers) {
        return Request{code, xcb_grab_key_checked(connection.get(), 0, root,
                                                  static_cast<uint16_t>(modifiers), code,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)};
    };
    // The requests go out together and are checked after, one round trip for each pass.
    const auto refusedOf = [this](const std::vector<Request>& requests) {
        QSet<xcb_keycode_t> refused;
        for (const Request& request : requests)
            if (const XcbPointer<xcb_generic_error_t> error{
                    xcb_request_check(connection.get(), request.cookie)})
                refused.insert(request.code);
        return refused;
    };

    std::vector<Request> wholeKeys;
    for (qint32 virtualKey : std::as_const(keys)) {
        const XcbPointer<xcb_keycode_t> codes(
            xcb_key_symbols_get_keycode(symbols.get(), IdentityOf(virtualKey)->keysym));
        // The list repeats a key code for each level that carries the symbol.
        for (const xcb_keycode_t* code = codes.get(); code && *code != XCB_NO_SYMBOL; ++code) {
            if (grabbed.contains(*code))
                continue;
            grabbed.insert(*code, virtualKey);
            wholeKeys.push_back(grabKey(*code, XCB_MOD_MASK_ANY));
        }
    }
    std::vector<Request> singleStates;
    for (xcb_keycode_t code : refusedOf(wholeKeys))
        for (unsigned modifiers = 0; modifiers <= AllModifiers; ++modifiers)
            singleStates.push_back(grabKey(code, modifiers));
    QSet<qint32> refused;
    for (xcb_keycode_t code : refusedOf(singleStates))
        refused.insert(grabbed.value(code));
    ScheduleDrain();
    QList<qint32> result;
    for (qint32 virtualKey : std::as_const(keys))
        if (refused.contains(virtualKey))
            result << virtualKey;
    return result;
}

void WinHook::Private::Ungrab() {
    if (!connection)
        return;
    for (auto code = grabbed.cbegin(); code != grabbed.cend(); ++code)
        xcb_ungrab_key(connection.get(), code.key(), root, XCB_MOD_MASK_ANY);
    grabbed.clear();
    xcb_flush(connection.get());
    ScheduleDrain();
}

// The keyboard map changed (another layout, or a tool that borrows a key code): the keys may sit
// on other key codes now. The typist has been told about held keys already; this only keeps the
// grabs and the filter right.
void WinHook::Private::Regrab() {
    Ungrab();
    Grab();
}

// Waiting for a reply or flushing can read events into XCB's queue without the socket signalling
// again, so every such call is followed by a queued drain.
void WinHook::Private::ScheduleDrain() {
    if (drainPosted)
        return;
    drainPosted = true;
    QMetaObject::invokeMethod(
        this, [this] { Drain(); }, Qt::QueuedConnection);
}

void WinHook::Private::Drain() {
    drainPosted = false;
    while (connection) {
        const XcbPointer<xcb_generic_event_t> event(xcb_poll_for_event(connection.get()));
        if (!event)
            break;
        // The top bit marks events sent by another client; they are taken like real ones.
        const int type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
            const auto found = grabbed.constFind(press->detail);
            bool consumed = false;
            if (found != grabbed.cend() && !Report(found.value(), consumed))
                return;
        } else if (type == XCB_MAPPING_NOTIFY) {
            if (xcb_refresh_keyboard_mapping(
                    symbols.get(), reinterpret_cast<xcb_mapping_notify_event_t*>(event.get())))
                Regrab();
        }
    }
    // The server has gone; the socket would signal forever.
    if (connection && xcb_connection_has_error(connection.get()))
        notifier->setEnabled(false);
}

void WinHook::Private::CatchInApplication(const QList<qint32>& virtualKeys) {
    caught = QSet<qint32>(virtualKeys.cbegin(), virtualKeys.cend());
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    if (caught.isEmpty())
        application->removeEventFilter(this);
    else
        application->installEventFilter(this);
}

bool WinHook::Private::eventFilter(QObject* watched, QEvent* event) {
    // A key press reaches the window first and is then handed on to its widgets, each hand-on
    // passing this filter again: acting on the window's pass alone reports each press once, and
    // eating it there keeps it from every widget.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    const std::optional<qint32> virtualKey = VirtualKeyOf(static_cast<QKeyEvent*>(event)->key());
    if (!virtualKey || !caught.contains(*virtualKey))
        return false;
    bool consumed = false;
    Report(*virtualKey, consumed);
    return consumed;
}

bool WinHook::Private::Report(qint32 virtualKey, bool& consumed) {
    const QPointer<WinHook> alive(q);
    qint32 code = virtualKey;
    Q_EMIT q->KeyDown(code, consumed);
    return !alive.isNull();
}

WinHook::WinHook(QObject* parent) : QObject(parent), d_(std::make_unique<Private>(this)) {
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        d_->Connect();
}

WinHook::~WinHook() = default;

void WinHook::SetKeys(const QList<qint32>& virtualKeys) {
    d_->keys.clear();
    for (qint32 virtualKey : virtualKeys)
        if (IdentityOf(virtualKey) && !d_->keys.contains(virtualKey))
            d_->keys << virtualKey;
    d_->Ungrab();

    QStringList notice;
    if (d_->connection) {
        const QList<qint32> held = d_->Grab();
        if (!held.isEmpty())
            notice << tr("Another program is using these keys: %1. They may reach that program "
                         "instead of this one.")
                          .arg(KeyNames(held));
        if (!d_->keys.isEmpty() && IsWaylandSession() && !IsQuietPlatform())
            notice << tr("On this Wayland desktop these keys reach this program only while it or "
                         "another X11 program is active: %1.")
                          .arg(KeyNames(d_->keys))
                   << DesktopKeysHint();
    } else if (!d_->keys.isEmpty() && !IsQuietPlatform()) {
        notice << (d_->connectionFailed
                       ? tr("The X display cannot be reached to catch keys typed into other "
                            "programs, so these keys work only while this program is active: %1.")
                       : tr("This desktop does not let a program catch keys typed into other "
                            "programs, so these keys work only while this program is active: %1."))
                      .arg(KeyNames(d_->keys))
               << DesktopKeysHint();
    }
    // Also with every key grabbed: while a menu or drop-down list of this program is open, it
    // holds the whole keyboard, the root grabs see nothing, and the keys arrive here instead.
    d_->CatchInApplication(d_->keys);
    if (!notice.isEmpty())
        Q_EMIT Notice(notice.join(QLatin1Char(' ')));
}
