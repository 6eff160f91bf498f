/*
 * Checks GlobalShortcutsPortal over a real D-Bus session bus against a Python process that plays
 * the portal. StartFake launches that process in a chosen mode, the portal object binds three
 * shortcuts, and spies record whether it reports Bound, Unavailable or Activated. CallFake reaches
 * the process through a separate control interface, to read what it received or make it send key
 * presses. Each test starts with the portal's name free on the bus, which cleanup ensures by
 * waiting until the killed process has lost it.
 */
#include "GlobalShortcutsPortal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// Runs on a private session bus (dbus-run-session with session-bus.conf), where fake_portal.py
// plays the desktop portal.
namespace {

using Triggers = QMap<QString, QString>;

const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
// Short, so that the row with a silent portal ends quickly. WaitMs is 20 times as long, so the
// object's own time limit runs out well before a spy stops waiting.
constexpr int TimeLimitMs = 500;
constexpr int WaitMs = 10000;

// Three forms of preferred trigger: a plain key gives "Pause", a key with modifiers
// "CTRL+ALT+space", and no key an empty text.
QList<DesktopShortcut> Shortcuts() {
    return {{QStringLiteral("play-pause"), QStringLiteral("Play/Pause"), Qt::Key_Pause},
            {QStringLiteral("rewind"), QStringLiteral("Rewind"),
             QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space)},
            {QStringLiteral("copy-timestamp"), QStringLiteral("Copy Timestamp"), {}}};
}

} // namespace

class TestGlobalShortcutsPortal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void bindsAndReportsActivations_data();
    void bindsAndReportsActivations();
    void unavailable_data();
    void unavailable();

private:
    // Starts the fake portal and waits until it owns the portal's name.
    bool StartFake(const QStringList& arguments);
    // A method of the fake's control interface, answered before this returns.
    static QDBusMessage CallFake(const QString& method, const QVariantList& arguments = {});

    std::unique_ptr<QProcess> fake_;
};

void TestGlobalShortcutsPortal::initTestCase() {
    // Needed before a reply with a string map can be turned into Triggers.
    qDBusRegisterMetaType<Triggers>();
    // Skipping here skips every test of the class.
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("needs a session bus: run through dbus-run-session --config-file=session-bus.conf");
    QVERIFY2(!QDBusConnection::sessionBus().interface()->isServiceRegistered(Service),
             "a portal runs on this bus already: use a bus without the standard service folders");
}

void TestGlobalShortcutsPortal::cleanup() {
    // The row without a portal never starts a process.
    if (!fake_)
        return;
    fake_->kill();
    fake_->waitForFinished(WaitMs);
    fake_.reset();
    // The bus may notice the closed connection a little after the process has ended. Without this
    // wait the next row could still find the old owner of the name.
    QTRY_VERIFY_WITH_TIMEOUT(
        !QDBusConnection::sessionBus().interface()->isServiceRegistered(Service), WaitMs);
}

bool TestGlobalShortcutsPortal::StartFake(const QStringList& arguments) {
    fake_ = std::make_unique<QProcess>();
    // Errors of the script appear in the test's output, while standard output stays reserved for
    // the "ready" line.
    fake_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QSignalSpy output(fake_.get(), &QProcess::readyReadStandardOutput);
    fake_->start(QStringLiteral("/usr/bin/python3"), QStringList{FAKE_PORTAL} + arguments);
    // False when nothing is printed within WaitMs or the first line is something else, for example
    // because Python could not be started.
    return output.wait(WaitMs) && fake_->readLine().trimmed() == "ready";
}

// Blocks until the reply; a failed call shows as a non-empty errorName in the returned message.
QDBusMessage TestGlobalShortcutsPortal::CallFake(const QString& method,
                                                 const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        Service, QStringLiteral("/control"), QStringLiteral("com.corvane.Auralis2000.FakePortal"),
        method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call);
}

void TestGlobalShortcutsPortal::bindsAndReportsActivations_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("handle");
    QTest::newRow("session handle as a string") << "bind" << "string";
    QTest::newRow("session handle as an object path") << "bind" << "path";
    QTest::newRow("KDE: binds what the session named") << "kde" << "string";
}

// The whole way: version, session, binding with the preferred triggers, then a key press.
void TestGlobalShortcutsPortal::bindsAndReportsActivations() {
    QFETCH(QString, mode);
    QFETCH(QString, handle);
    QVERIFY(StartFake({mode, handle}));

    GlobalShortcutsPortal portal(TimeLimitMs, TimeLimitMs);
    QSignalSpy bound(&portal, &GlobalShortcutsSource::Bound);
    QSignalSpy unavailable(&portal, &GlobalShortcutsSource::Unavailable);
    QSignalSpy activated(&portal, &GlobalShortcutsSource::Activated);
    portal.Bind(Shortcuts());
    // If no Bound arrives, the failure message shows the reason from Unavailable; value(0) yields
    // an empty value when there was none.
    QVERIFY2(bound.wait(WaitMs), qPrintable(unavailable.value(0).value(0).toString()));
    const Triggers triggers{{"play-pause", "Press Pause"},
                                          {"rewind", "Press CTRL+ALT+space"},
                                          {"copy-timestamp", ""}};
    // A shortcut bound without a trigger stays in the map with an empty text.
    QCOMPARE(bound.at(0).at(0).value<Triggers>(), triggers);

    // Asks the fake which preferred triggers reached it, in the notation sent over the bus.
    const QDBusReply<Triggers> sent = CallFake(QStringLiteral("Triggers"));
    QCOMPARE(sent.value(), (Triggers{{"play-pause", "Pause"},
                                     {"rewind", "CTRL+ALT+space"},
                                     {"copy-timestamp", ""}}));
    const QDBusReply<QString> token = CallFake(QStringLiteral("SessionToken"));
    QCOMPARE(token.value(), GlobalShortcutsPortal::SessionToken);

    // Another session's key and an id never bound are not this program's.
    QVERIFY(CallFake(QStringLiteral("ActivateForeign"), {"rewind"}).errorName().isEmpty());
    QVERIFY(CallFake(QStringLiteral("Activate"), {"quit"}).errorName().isEmpty());
    QVERIFY(CallFake(QStringLiteral("Activate"), {"rewind"}).errorName().isEmpty());
    // D-Bus keeps the order of one sender's messages, so once "rewind" arrives the two earlier
    // activations have been delivered as well. A count of 1 therefore proves that they were
    // ignored.
    QVERIFY(activated.wait(WaitMs));
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toString(), QStringLiteral("rewind"));
    QCOMPARE(unavailable.size(), 0);
}

void TestGlobalShortcutsPortal::unavailable_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no portal") << "" << "no portal for global shortcuts";
    QTest::newRow("error") << "error" << "answered with an error";
    QTest::newRow("refused") << "refuse" << "refused a session";
    QTest::newRow("no answer") << "silent" << "did not answer in time";
}

void TestGlobalShortcutsPortal::unavailable() {
    QFETCH(QString, mode);
    QFETCH(QString, reason);
    if (!mode.isEmpty())
        QVERIFY(StartFake({mode}));

    GlobalShortcutsPortal portal(TimeLimitMs, TimeLimitMs);
    QSignalSpy bound(&portal, &GlobalShortcutsSource::Bound);
    QSignalSpy unavailable(&portal, &GlobalShortcutsSource::Unavailable);
    // Started before Bind, so it covers the whole wait. For the silent portal at least 500 * 9 /
    // 10 = 450 ms must pass.
    QElapsedTimer clock;
    clock.start();
    portal.Bind(Shortcuts());
    // Even without any portal the failure must come from the event loop, never from inside Bind.
    QCOMPARE(unavailable.size(), 0);
    QVERIFY(unavailable.wait(WaitMs));
    const QString said = unavailable.at(0).at(0).toString();
    QVERIFY2(said.contains(reason), qPrintable(said));
    // The bus's and the portal's own words are for the log, not for the typist.
    QVERIFY2(!said.contains("org.freedesktop") && !said.contains("switched off"), qPrintable(said));
    // A coarse timer may fire up to 5% early.
    if (mode == QLatin1String("silent"))
        QVERIFY(clock.elapsed() >= TimeLimitMs * 9 / 10);
    // A failure is reported once, and never together with Bound.
    QCOMPARE(unavailable.size(), 1);
    QCOMPARE(bound.size(), 0);
}

// A QCoreApplication is enough here: D-Bus, the process and the timers need an event loop but no
// display.
QTEST_GUILESS_MAIN(TestGlobalShortcutsPortal)
#include "test_GlobalShortcutsPortal.moc"
