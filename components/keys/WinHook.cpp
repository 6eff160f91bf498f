#include "WinHook.h"

#include "DesktopSession.h"
#include "KeyTable.h"
#include "VirtualKeys.h"

#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLocale>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <algorithm>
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

using namespace VirtualKeys;

// Shift, Lock, Control and Mod1..Mod5. A key is grabbed with AnyModifier in one request; a server
// refuses that whole (granting nothing) as soon as another client holds one single combination,
// and only then is every combination grabbed on its own.
constexpr unsigned AllModifiers = 0xff;
// The modifiers a chosen combination names: Shift, Control, Mod1 (Alt) and Mod4 (the logo key).
constexpr uint16_t NamedModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
// Lock, Mod2 (Num Lock), Mod3 and Mod5 (AltGr): their state never changes which entry a press
// is; a combination is grabbed in each of their sixteen states.
constexpr uint16_t IgnoredModifiers =
    XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_5;
constexpr Qt::KeyboardModifiers QtNamedModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

std::optional<int> QtKeyOf(qint32 virtualKey) {
    if (virtualKey == VK_PAUSE)
        return Qt::Key_Pause;
    if (virtualKey >= VK_F1 && virtualKey <= VK_F24)
        return Qt::Key_F1 + (virtualKey - VK_F1);
    return std::nullopt;
}

uint16_t XModifiersOf(Qt::KeyboardModifiers modifiers) {
    uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// One key the hook reports: a transport key by its code (in every modifier state), or a chosen
// combination.
struct Entry {
    QKeyCombination combination;
    xcb_keysym_t keysym = 0;
    std::optional<qint32> virtualKey;

    bool AnyState() const { return combination.keyboardModifiers() == Qt::NoModifier; }
    uint16_t XModifiers() const { return XModifiersOf(combination.keyboardModifiers()); }
};

Qt::KeyboardModifiers QtModifiersOf(unsigned state) {
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, state & XCB_MOD_MASK_SHIFT);
    modifiers.setFlag(Qt::ControlModifier, state & XCB_MOD_MASK_CONTROL);
    modifiers.setFlag(Qt::AltModifier, state & XCB_MOD_MASK_1);
    modifiers.setFlag(Qt::MetaModifier, state & XCB_MOD_MASK_4);
    return modifiers;
}

// The entry a press of a key in a modifier state is: the one with exactly those modifiers, else
// one for every state. isKey tells the entries (by index) of the key pressed.
template <typename IsKey>
const Entry* EntryFor(const QList<Entry>& entries, Qt::KeyboardModifiers modifiers, IsKey isKey) {
    const Entry* anyState = nullptr;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const Entry& entry = entries[index];
        if (!isKey(index))
            continue;
        if (entry.combination.keyboardModifiers() == modifiers && !entry.AnyState())
            return &entry;
        if (entry.AnyState() && !anyState)
            anyState = &entry;
    }
    return anyState;
}

// "Pause, F10 and F11" in the typist's language.
QString KeyNames(const QList<Entry>& entries) {
    QStringList names;
    for (const Entry& entry : entries)
        names << QKeySequence(entry.combination).toString(QKeySequence::NativeText);
    return QLocale().createSeparatedList(names);
}

// How to have the keys anywhere all the same: the desktop's own keys, running --command.
QString DesktopKeysHint() {
    return WinHook::tr("To use them from any program, give keys of your desktop the command "
                       "\"Auralis2000 --command NAME\" (Auralis2000 --help lists the names).");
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
    // Grabs every entry as far as other clients let it; returns the entries refused in at least
    // one state, and those whose key is not on the keyboard, in the order of `entries`.
    struct Refusals {
        QList<Entry> held;
        QList<Entry> missing;
    };
    Refusals Grab();
    void Ungrab();
    void Regrab();
    void Drain();
    void ScheduleDrain();
    // Starts or stops the application-wide filter.
    void CatchInApplication(bool catching);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Sends KeyDown or CombinationDown; false when a receiver deleted the hook, which then must
    // not be touched.
    bool Report(const Entry& entry, bool& consumed);

    WinHook* q;
    QList<Entry> entries;
    bool paused = false;
    bool connectionFailed = false;
    // Declared before `symbols`, which needs it until freed.
    std::unique_ptr<xcb_connection_t, ConnectionDeleter> connection;
    std::unique_ptr<xcb_key_symbols_t, SymbolsDeleter> symbols;
    xcb_window_t root = XCB_WINDOW_NONE;
    std::unique_ptr<QSocketNotifier> notifier;
    bool drainPosted = false;
    // Key codes grabbed by this connection, with the entries (indexes) each carries.
    QHash<xcb_keycode_t, QList<qsizetype>> grabbed;
};

WinHook::Private::~Private() {
    CatchInApplication(false);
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

WinHook::Private::Refusals WinHook::Private::Grab() {
    struct Request {
        xcb_keycode_t code;
        qsizetype entry;
        xcb_void_cookie_t cookie;
    };
    const auto grabKey = [this](xcb_keycode_t code, qsizetype entry, unsigned modifiers) {
        return Request{code, entry,
                       xcb_grab_key_checked(connection.get(), 0, root,
                                            static_cast<uint16_t>(modifiers), code,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)};
    };
    // The requests go out together and are checked after, one round trip for each pass.
    const auto refusedOf = [this](const std::vector<Request>& requests) {
        std::vector<Request> refused;
        for (const Request& request : requests)
            if (const XcbPointer<xcb_generic_error_t> error{
                    xcb_request_check(connection.get(), request.cookie)})
                refused.push_back(request);
        return refused;
    };

    // A key of every state is grabbed whole first; a combination in the states that differ only
    // in the ignored modifiers. Grabs of one client never refuse each other, so a combination
    // and a key of every state can share a key code.
    Refusals refusals;
    std::vector<Request> first;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const Entry& entry = entries[index];
        const XcbPointer<xcb_keycode_t> codes(
            xcb_key_symbols_get_keycode(symbols.get(), entry.keysym));
        if (!codes || *codes == XCB_NO_SYMBOL)
            refusals.missing << entry;
        // The list repeats a key code for each level that carries the symbol.
        for (const xcb_keycode_t* code = codes.get(); code && *code != XCB_NO_SYMBOL; ++code) {
            QList<qsizetype>& carried = grabbed[*code];
            if (carried.contains(index))
                continue;
            carried << index;
            if (entry.AnyState()) {
                first.push_back(grabKey(*code, index, XCB_MOD_MASK_ANY));
                continue;
            }
            for (unsigned ignored = 0; ignored <= IgnoredModifiers; ++ignored)
                if ((ignored & IgnoredModifiers) == ignored)
                    first.push_back(grabKey(*code, index, entry.XModifiers() | ignored));
        }
    }
    std::vector<Request> singleStates;
    QSet<qsizetype> refused;
    for (const Request& request : refusedOf(first)) {
        if (!entries[request.entry].AnyState()) {
            refused.insert(request.entry);
            continue;
        }
        for (unsigned modifiers = 0; modifiers <= AllModifiers; ++modifiers)
            singleStates.push_back(grabKey(request.code, request.entry, modifiers));
    }
    for (const Request& request : refusedOf(singleStates))
        refused.insert(request.entry);
    ScheduleDrain();
    for (qsizetype index = 0; index < entries.size(); ++index)
        if (refused.contains(index))
            refusals.held << entries[index];
    return refusals;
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
// grabs right.
void WinHook::Private::Regrab() {
    Ungrab();
    if (!paused)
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
            const QList<qsizetype> carried = grabbed.value(press->detail);
            const Entry* entry =
                EntryFor(entries, QtModifiersOf(press->state),
                         [&carried](qsizetype index) { return carried.contains(index); });
            bool consumed = false;
            if (entry && !Report(*entry, consumed))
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

void WinHook::Private::CatchInApplication(bool catching) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    if (catching)
        application->installEventFilter(this);
    else
        application->removeEventFilter(this);
}

bool WinHook::Private::eventFilter(QObject* watched, QEvent* event) {
    // A key press reaches the window first and is then handed on to its widgets, each hand-on
    // passing this filter again: acting on the window's pass alone reports each press once, and
    // eating it there keeps it from every widget.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    const Entry* entry =
        EntryFor(entries, press->modifiers() & QtNamedModifiers, [this, press](qsizetype index) {
            return entries[index].combination.key() == press->key();
        });
    if (!entry)
        return false;
    bool consumed = false;
    Report(*entry, consumed);
    return consumed;
}

bool WinHook::Private::Report(const Entry& entry, bool& consumed) {
    const QPointer<WinHook> alive(q);
    if (entry.virtualKey) {
        qint32 code = *entry.virtualKey;
        Q_EMIT q->KeyDown(code, consumed);
    } else {
        Q_EMIT q->CombinationDown(entry.combination, consumed);
    }
    return !alive.isNull();
}

WinHook::WinHook(QObject* parent) : QObject(parent), d_(std::make_unique<Private>(this)) {
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        d_->Connect();
}

WinHook::~WinHook() = default;

QKeyCombination WinHook::KeyOf(qint32 virtualKey) {
    return QKeyCombination(Qt::Key(QtKeyOf(virtualKey).value_or(Qt::Key_unknown)));
}

bool WinHook::CanCatch(QKeyCombination combination) {
    return KeyTable::KeysymOf(combination) &&
           (combination.keyboardModifiers() & ~QtNamedModifiers) == Qt::NoModifier;
}

void WinHook::SetKeys(const QList<qint32>& virtualKeys,
                      const QList<QKeyCombination>& combinations) {
    d_->entries.clear();
    const auto add = [this](QKeyCombination combination, std::optional<qint32> virtualKey) {
        const bool known = std::any_of(
            d_->entries.cbegin(), d_->entries.cend(),
            [combination](const Entry& entry) { return entry.combination == combination; });
        if (!known && CanCatch(combination))
            d_->entries.append({combination, *KeyTable::KeysymOf(combination), virtualKey});
    };
    for (qint32 virtualKey : virtualKeys)
        if (QtKeyOf(virtualKey))
            add(KeyOf(virtualKey), virtualKey);
    for (QKeyCombination combination : combinations)
        add(combination, std::nullopt);
    d_->Ungrab();
    d_->paused = false;

    QStringList notice;
    if (d_->connection) {
        const Private::Refusals refusals = d_->Grab();
        if (!refusals.held.isEmpty())
            notice << tr("Another program is using these keys: %1. They may reach that program "
                         "instead of this one.")
                          .arg(KeyNames(refusals.held));
        if (!refusals.missing.isEmpty())
            notice
                << tr("These keys are not on this keyboard: %1.").arg(KeyNames(refusals.missing));
    } else if (!d_->entries.isEmpty() && !DesktopSession::IsTestPlatform() &&
               !DesktopSession::IsWayland()) {
        // On Wayland the typist hears about the desktop's own keys from the part of the program
        // that binds them.
        notice << (d_->connectionFailed
                       ? tr("The X display cannot be reached to catch keys typed into other "
                            "programs, so these keys work only while this program is active: %1.")
                       : tr("This desktop does not let a program catch keys typed into other "
                            "programs, so these keys work only while this program is active: %1."))
                      .arg(KeyNames(d_->entries))
               << DesktopKeysHint();
    }
    // Also with every key grabbed: while a menu or drop-down list of this program is open, it
    // holds the whole keyboard, the root grabs see nothing, and the keys arrive here instead.
    d_->CatchInApplication(!d_->entries.isEmpty());
    if (!notice.isEmpty())
        Q_EMIT Notice(notice.join(QLatin1Char(' ')));
}

void WinHook::SetPaused(bool paused) {
    if (paused == d_->paused)
        return;
    d_->paused = paused;
    d_->Ungrab();
    if (!paused && d_->connection)
        d_->Grab();
    d_->CatchInApplication(!paused && !d_->entries.isEmpty());
}
