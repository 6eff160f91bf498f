// The global keys end to end: an Xvfb server of the test's own, a focused X client standing for
// the typist's word processor, xdotool typing through XTEST (so that grabs apply), and the hook
// in a child process of this binary (started with --hook-host) on the xcb platform, reporting
// what it sees on its standard output.

#include "WinHook.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeySequence>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <X11/keysym.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

const QByteArray TransportKeys = "19,118,120,121,122,123";
constexpr int Timeout = 10000;

// Children get killed with this process, also when it crashes.
void DieWithParent() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// Another X client on the test's display: a window that takes the keyboard focus and records the
// key presses that reach it, or the holder of a key grab.
class XClient {
public:
    struct Press {
        xcb_keysym_t keysym;
        uint16_t state;
    };

    explicit XClient(const QByteArray& display) {
        int screenNumber = 0;
        connection_ = xcb_connect(display.constData(), &screenNumber);
        if (xcb_connection_has_error(connection_))
            return;
        xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screen);
        root_ = screen.data->root;
        symbols_ = xcb_key_symbols_alloc(connection_);
    }
    ~XClient() {
        xcb_key_symbols_free(symbols_);
        xcb_disconnect(connection_);
    }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool IsConnected() const { return !xcb_connection_has_error(connection_); }

    // Maps a window and gives it the focus (there is no window manager to ask); true once the
    // server reports the window as focused.
    bool TakeFocus() {
        const xcb_window_t window = xcb_generate_id(connection_);
        const uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        xcb_map_window(connection_, window);
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr),
            &std::free);
        return focus && focus->focus == window;
    }

    // Grabs the key with no modifiers on the root window, as a desktop's own shortcut would;
    // true when the server granted it.
    bool GrabKey(xcb_keysym_t keysym) {
        std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(
            xcb_key_symbols_get_keycode(symbols_, keysym), &std::free);
        if (!codes || codes.get()[0] == XCB_NO_SYMBOL)
            return false;
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(connection_,
                              xcb_grab_key_checked(connection_, 0, root_, 0, codes.get()[0],
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
            &std::free);
        return !error;
    }

    // The key presses that have reached this client so far.
    const QList<Press>& Presses() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
                const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
                presses_ << Press{xcb_key_symbols_get_keysym(symbols_, press->detail, 0),
                                  press->state};
            }
            std::free(event);
        }
        return presses_;
    }

    // Forgets the presses so far.
    void Forget() {
        Presses();
        presses_.clear();
    }

    // True while another client holds the whole keyboard (an open menu does).
    bool KeyboardIsGrabbedElsewhere() {
        std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> grab(
            xcb_grab_keyboard_reply(connection_,
                                    xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr),
            &std::free);
        if (grab && grab->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
            xcb_flush(connection_);
        }
        return grab && grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    }

    bool Received(xcb_keysym_t keysym) {
        for (const Press& press : Presses())
            if (press.keysym == keysym)
                return true;
        return false;
    }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_key_symbols_t* symbols_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    QList<Press> presses_;
};

// The child process: a hook for the keys named in argv[2] ("19,121"), reporting "Ready" after
// each SetKeys, "KeyDown <code>", "Combination <portable text>" and "Notice <text>" on standard
// output. Standard input takes "keys <codes>" (SetKeys again), "combinations <texts>" (SetKeys
// with the same codes and these combinations, "Ctrl+Alt+Space;Ctrl+F10"), "pause" and "resume"
// (SetPaused, then "Paused" or "Resumed"), "menu" (opens a menu, then "MenuShown") and "release"
// (destroys the hook, then "Released"); its end ends the process. argv[3], when present, is the
// display the hook alone is pointed at.
int RunHost(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc > 3)
        qputenv("DISPLAY", argv[3]);
    auto say = [](const QString& line) {
        std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
        std::fflush(stdout);
    };
    std::unique_ptr<QMenu> menu;
    auto hook = std::make_unique<WinHook>();
    QObject::connect(hook.get(), &WinHook::KeyDown, [&](qint32& code, bool& consumed) {
        consumed = true;
        say(QStringLiteral("KeyDown ") + QString::number(code));
    });
    QObject::connect(hook.get(), &WinHook::CombinationDown,
                     [&](QKeyCombination combination, bool& consumed) {
                         consumed = true;
                         say(QStringLiteral("Combination ") +
                             QKeySequence(combination).toString(QKeySequence::PortableText));
                     });
    QObject::connect(hook.get(), &WinHook::Notice,
                     [&](const QString& text) { say(QStringLiteral("Notice ") + text); });
    QList<qint32> keys;
    auto setKeys = [&](const QByteArray& list) {
        keys.clear();
        for (const QByteArray& code : list.split(','))
            keys << code.toInt();
        hook->SetKeys(keys);
        say(QStringLiteral("Ready"));
    };
    setKeys(argv[2]);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, count);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray command = pending.left(end);
            pending.remove(0, end + 1);
            if (command.startsWith("keys "))
                setKeys(command.mid(5));
            else if (command.startsWith("combinations ")) {
                QList<QKeyCombination> combinations;
                for (const QKeySequence& sequence : QKeySequence::listFromString(
                         QString::fromLatin1(command.mid(13)), QKeySequence::PortableText))
                    combinations << sequence[0];
                hook->SetKeys(keys, combinations);
                say(QStringLiteral("Ready"));
            } else if (command == "pause" || command == "resume") {
                hook->SetPaused(command == "pause");
                say(command == "pause" ? QStringLiteral("Paused") : QStringLiteral("Resumed"));
            } else if (command == "menu") {
                menu = std::make_unique<QMenu>();
                menu->addAction(QStringLiteral("Item"));
                menu->popup(QPoint(20, 20));
                say(QStringLiteral("MenuShown"));
            } else if (command == "release") {
                hook.reset();
                say(QStringLiteral("Released"));
            }
        }
    });
    return QCoreApplication::exec();
}

} // namespace

class TestWinHookX11 : public QObject {
    Q_OBJECT

public:
    ~TestWinHookX11() override { StopAll(); }

private:
    QProcess* xvfb_ = nullptr;
    QProcess* host_ = nullptr;
    QByteArray display_;
    QString xdotool_;
    std::unique_ptr<XClient> typist_;
    QStringList hostLines_;
    // The hook's process believes it runs in a Wayland session (through XWayland).
    bool waylandSession_ = false;
    QTemporaryDir runtime_;

    QProcessEnvironment DisplayEnvironment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display_));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"),
                           waylandSession_ ? QStringLiteral("wayland") : QStringLiteral("x11"));
        return environment;
    }

    // Starts the hook process for the keys and waits until its keys are set up.
    void StartHost(const QByteArray& keys, const QByteArray& hookDisplay = {}) {
        hostLines_.clear();
        host_ = new QProcess(this);
        host_->setProcessEnvironment(DisplayEnvironment());
        host_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host_->setChildProcessModifier(DieWithParent);
        connect(host_, &QProcess::readyReadStandardOutput, this, [this] {
            while (host_->canReadLine())
                hostLines_ << QString::fromLocal8Bit(host_->readLine()).trimmed();
        });
        QStringList arguments{QStringLiteral("--hook-host"), QString::fromLatin1(keys)};
        if (!hookDisplay.isNull())
            arguments << QString::fromLatin1(hookDisplay);
        host_->start(QCoreApplication::applicationFilePath(), arguments);
        QVERIFY2(host_->waitForStarted(Timeout), qPrintable(host_->errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(hostLines_.contains(QStringLiteral("Ready")), Timeout);
    }

    // Sends a command to the hook process and waits for its answer line.
    void Tell(const QByteArray& command, const QString& answer) {
        hostLines_.removeAll(answer);
        host_->write(command + '\n');
        QTRY_VERIFY_WITH_TIMEOUT(hostLines_.contains(answer), Timeout);
    }

    // Ends the hook process; it must end on its own and cleanly (sanitizer findings included).
    void StopHost() {
        if (!host_)
            return;
        host_->closeWriteChannel();
        const bool ended = host_->waitForFinished(Timeout);
        const int exitCode = host_->exitCode();
        const QProcess::ExitStatus status = host_->exitStatus();
        delete host_;
        host_ = nullptr;
        QVERIFY(ended);
        QCOMPARE(status, QProcess::NormalExit);
        QCOMPARE(exitCode, 0);
    }

    void StopAll() {
        typist_.reset();
        for (QProcess* process : {host_, xvfb_})
            if (process) {
                process->kill();
                process->waitForFinished(Timeout);
            }
        delete host_;
        host_ = nullptr;
        delete xvfb_;
        xvfb_ = nullptr;
    }

    void Xdotool(const QStringList& arguments) {
        QProcess xdotool;
        xdotool.setProcessEnvironment(DisplayEnvironment());
        xdotool.setProcessChannelMode(QProcess::ForwardedChannels);
        xdotool.start(xdotool_, arguments);
        QVERIFY(xdotool.waitForFinished(Timeout));
        QCOMPARE(xdotool.exitCode(), 0);
    }

    // Types the keys (xdotool key names) one after another through XTEST, like a keyboard.
    void Press(const QStringList& keys) { Xdotool(QStringList{QStringLiteral("key")} + keys); }

    // What the hook reported, in order: "KeyDown 121", "Combination Ctrl+F10".
    QStringList HostReports() const {
        QStringList reports;
        for (const QString& line : hostLines_)
            if (line.startsWith(QStringLiteral("KeyDown ")) ||
                line.startsWith(QStringLiteral("Combination ")))
                reports << line;
        return reports;
    }

    QList<qint32> HostKeys() const {
        QList<qint32> keys;
        for (const QString& line : hostLines_)
            if (line.startsWith(QStringLiteral("KeyDown ")))
                keys << line.mid(8).toInt();
        return keys;
    }

    QStringList HostNotices() const {
        QStringList notices;
        for (const QString& line : hostLines_)
            if (line.startsWith(QStringLiteral("Notice ")))
                notices << line.mid(7);
        return notices;
    }

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        QVERIFY2(!xvfb.isEmpty(), "Xvfb is missing (Debian package xvfb)");
        QVERIFY2(!xdotool_.isEmpty(), "xdotool is missing (Debian package xdotool)");

        // -displayfd picks a free display and writes its number once it accepts connections.
        xvfb_ = new QProcess(this);
        xvfb_->setStandardErrorFile(QProcess::nullDevice());
        xvfb_->setChildProcessModifier(DieWithParent);
        xvfb_->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                            QStringLiteral("-noreset"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("640x480x24")});
        const QDeadlineTimer deadline(Timeout);
        while (!xvfb_->canReadLine() && xvfb_->state() != QProcess::NotRunning &&
               !deadline.hasExpired())
            xvfb_->waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        const QByteArray number = xvfb_->readLine().trimmed();
        QVERIFY2(!number.isEmpty(), "Xvfb did not announce a display");
        display_ = ':' + number;

        typist_ = std::make_unique<XClient>(display_);
        QVERIFY(typist_->IsConnected());
        QVERIFY(typist_->TakeFocus());
    }

    void init() {
        typist_->Forget();
        waylandSession_ = false;
    }

    void cleanup() { StopHost(); }

    void cleanupTestCase() { StopAll(); }

    // Each row types its keys, then F8 as a marker: once the focused client has the F8, it would
    // also have every earlier key that the hook let through.
    void keysReachTheHookAndNeverTheFocusedProgram_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<uint>("keysym");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("lockedModifier");
        QTest::newRow("Pause") << QStringList{"Pause", "F8"} << uint{XK_Pause} << 19 << 0;
        QTest::newRow("F7") << QStringList{"F7", "F8"} << uint{XK_F7} << 118 << 0;
        QTest::newRow("F9") << QStringList{"F9", "F8"} << uint{XK_F9} << 120 << 0;
        QTest::newRow("F10") << QStringList{"F10", "F8"} << uint{XK_F10} << 121 << 0;
        QTest::newRow("F11") << QStringList{"F11", "F8"} << uint{XK_F11} << 122 << 0;
        QTest::newRow("F12") << QStringList{"F12", "F8"} << uint{XK_F12} << 123 << 0;
        QTest::newRow("Ctrl+F10") << QStringList{"ctrl+F10", "F8"} << uint{XK_F10} << 121 << 0;
        QTest::newRow("Shift+Alt+Pause")
            << QStringList{"shift+alt+Pause", "F8"} << uint{XK_Pause} << 19 << 0;
        QTest::newRow("F10 with NumLock on") << QStringList{"Num_Lock", "F10", "F8", "Num_Lock"}
                                             << uint{XK_F10} << 121 << int{XCB_MOD_MASK_2};
        QTest::newRow("Ctrl+F12 with CapsLock on")
            << QStringList{"Caps_Lock", "ctrl+F12", "F8", "Caps_Lock"} << uint{XK_F12} << 123
            << int{XCB_MOD_MASK_LOCK};
    }
    void keysReachTheHookAndNeverTheFocusedProgram() {
        QFETCH(QStringList, keys);
        QFETCH(uint, keysym);
        QFETCH(int, code);
        QFETCH(int, lockedModifier);
        StartHost(TransportKeys);
        QVERIFY(HostNotices().isEmpty());
        Press(keys);
        QTRY_VERIFY_WITH_TIMEOUT(typist_->Received(XK_F8), Timeout);
        QVERIFY(!typist_->Received(keysym));
        QTRY_COMPARE_WITH_TIMEOUT(HostKeys(), QList<qint32>{code}, Timeout);
        // The lock was really on while the keys went down.
        QCOMPARE(typist_->Presses().constLast().state & lockedModifier, lockedModifier);
    }

    // F8 is not a hook key: it goes to the focused program, and the hook reports nothing for it
    // before the F10 that follows. Presses are reported once each, releases never, and a held
    // key repeats.
    void otherKeysPassAndEachPressReportsOnce() {
        StartHost(TransportKeys);
        Press({"F8", "F10", "F9", "F10"});
        QTRY_COMPARE_WITH_TIMEOUT(HostKeys().size(), 3, Timeout);
        QCOMPARE(HostKeys(), (QList<qint32>{121, 120, 121}));
        QVERIFY(typist_->Received(XK_F8));

        const auto releaseF12 = qScopeGuard([this] { Xdotool({"keyup", "F12"}); });
        Xdotool({"keydown", "F12"});
        QTRY_VERIFY_WITH_TIMEOUT(HostKeys().count(123) >= 3, Timeout);
        const QList<qint32> keys = HostKeys();
        QCOMPARE(keys.mid(3), QList<qint32>(keys.size() - 3, 123));
    }

    // Another program holds plain F11 already: the hook says so once, still takes F11 in the
    // other modifier states, and every other key works as usual.
    void keyHeldElsewhereIsReportedAndTheRestWork() {
        XClient holder(display_);
        QVERIFY(holder.GrabKey(XK_F11));
        StartHost(TransportKeys);
        QCOMPARE(HostNotices().size(), 1);
        QVERIFY2(HostNotices().constFirst().contains(QStringLiteral("F11")),
                 qPrintable(HostNotices().constFirst()));
        QVERIFY(!HostNotices().constFirst().contains(QStringLiteral("F10")));
        Press({"F11", "F10", "ctrl+F11", "F8"});
        QTRY_COMPARE_WITH_TIMEOUT(HostKeys(), (QList<qint32>{121, 122}), Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(holder.Received(XK_F11), Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(typist_->Received(XK_F8), Timeout);
        QVERIFY(!typist_->Received(XK_F11));
    }

    // The typist's own combinations beside a transport key of every state: each press goes to the
    // entry with exactly its modifiers (Caps Lock and Num Lock aside), else to the key of every
    // state; combinations nobody chose reach the focused program. F8 ends each row as a marker.
    void chosenCombinationsReachTheHook_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<uint>("passedKeysym");
        QTest::newRow("Ctrl+Alt+Space") << QStringList{"ctrl+alt+space", "F8"}
                                        << QStringList{"Combination Ctrl+Alt+Space"} << 0u;
        QTest::newRow("Ctrl+Alt+Space with CapsLock and NumLock on")
            << QStringList{"Caps_Lock", "Num_Lock", "ctrl+alt+space", "F8", "Num_Lock", "Caps_Lock"}
            << QStringList{"Combination Ctrl+Alt+Space"} << 0u;
        QTest::newRow("Ctrl+F10 beside F10 of every state")
            << QStringList{"ctrl+F10", "F10", "shift+F10", "F8"}
            << QStringList{"Combination Ctrl+F10", "KeyDown 121", "KeyDown 121"} << 0u;
        QTest::newRow("Shift+Alt+F2 needs all of its modifiers")
            << QStringList{"alt+F2", "shift+alt+F2", "F8"}
            << QStringList{"Combination Alt+Shift+F2"} << uint{XK_F2};
        QTest::newRow("Ctrl+Space was not chosen")
            << QStringList{"ctrl+space", "F8"} << QStringList{} << uint{XK_space};
    }
    void chosenCombinationsReachTheHook() {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, reports);
        QFETCH(uint, passedKeysym);
        StartHost("121");
        Tell("combinations Ctrl+Alt+Space; Ctrl+F10; Shift+Alt+F2", QStringLiteral("Ready"));
        QVERIFY(HostNotices().isEmpty());
        Press(keys);
        QTRY_VERIFY_WITH_TIMEOUT(typist_->Received(XK_F8), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(HostReports(), reports, Timeout);
        QCOMPARE(typist_->Received(XK_space), passedKeysym == XK_space);
        QCOMPARE(typist_->Received(XK_F2), passedKeysym == XK_F2);
        QVERIFY(!typist_->Received(XK_F10));
    }

    // While the typist chooses a key, every key reaches the program in front as usual.
    void pausedHookLetsKeysThrough() {
        StartHost("121");
        Tell("combinations Ctrl+Alt+Space", QStringLiteral("Ready"));
        Tell("pause", QStringLiteral("Paused"));
        Press({"ctrl+alt+space", "F10", "F8"});
        QTRY_VERIFY_WITH_TIMEOUT(typist_->Received(XK_F8), Timeout);
        QVERIFY(typist_->Received(XK_space) && typist_->Received(XK_F10));
        Tell("resume", QStringLiteral("Resumed"));
        typist_->Forget();
        Press({"ctrl+alt+space", "F10", "F8"});
        QTRY_VERIFY_WITH_TIMEOUT(typist_->Received(XK_F8), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(
            HostReports(), (QStringList{"Combination Ctrl+Alt+Space", "KeyDown 121"}), Timeout);
        QVERIFY(HostNotices().isEmpty());
    }

    // An open menu holds the whole keyboard, so the root grabs see nothing: the keys still reach
    // the hook, each once.
    void keysWorkWhileAMenuIsOpen() {
        StartHost(TransportKeys);
        Tell("menu", QStringLiteral("MenuShown"));
        QTRY_VERIFY_WITH_TIMEOUT(typist_->KeyboardIsGrabbedElsewhere(), Timeout);
        Press({"F10", "F9"});
        QTRY_COMPARE_WITH_TIMEOUT(HostKeys(), (QList<qint32>{121, 120}), Timeout);
    }

    // A new key set releases the keys left out, and destroying the hook releases the rest.
    void grabsEndWithTheKeySetAndTheHook() {
        StartHost(TransportKeys);
        Tell("keys 121", QStringLiteral("Ready"));
        Press({"F9", "F10", "F8"});
        QTRY_VERIFY_WITH_TIMEOUT(typist_->Received(XK_F8), Timeout);
        QVERIFY(typist_->Received(XK_F9));
        QVERIFY(!typist_->Received(XK_F10));
        QTRY_COMPARE_WITH_TIMEOUT(HostKeys(), QList<qint32>{121}, Timeout);

        Tell("release", QStringLiteral("Released"));
        Press({"F10"});
        QTRY_VERIFY_WITH_TIMEOUT(typist_->Received(XK_F10), Timeout);
        QCOMPARE(HostKeys(), QList<qint32>{121});
    }

    // Under XWayland the grabs work for X11 windows only; the desktop's own keys are the way to
    // the others, which the hook leaves to the part of the program that binds them.
    void waylandSessionThroughXWaylandKeepsTheGrabs() {
        waylandSession_ = true;
        StartHost(TransportKeys);
        QVERIFY2(HostNotices().isEmpty(), qPrintable(HostNotices().join('\n')));
        Press({"F10", "F8"});
        QTRY_COMPARE_WITH_TIMEOUT(HostKeys(), QList<qint32>{121}, Timeout);
    }

    // Without its own X connection the hook falls back to catching keys in its windows, and says
    // so.
    void unreachableDisplayFallsBackWithANotice() {
        StartHost("121,122", ":");
        QCOMPARE(HostNotices().size(), 1);
        const QString notice = HostNotices().constFirst();
        QVERIFY2(notice.contains(QStringLiteral("only while this program is active")) &&
                     notice.contains(QStringLiteral("F10")) &&
                     notice.contains(QStringLiteral("F11")),
                 qPrintable(notice));
        Press({"F10", "F8"});
        QTRY_VERIFY_WITH_TIMEOUT(typist_->Received(XK_F8), Timeout);
        QVERIFY(typist_->Received(XK_F10));
    }
};

int main(int argc, char** argv) {
    if (argc > 2 && qstrcmp(argv[1], "--hook-host") == 0)
        return RunHost(argc, argv);
    QCoreApplication application(argc, argv);
    TestWinHookX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_WinHookX11.moc"
