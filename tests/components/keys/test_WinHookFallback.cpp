// The hook where keys cannot be grabbed (here the offscreen platform): it catches the keys that
// reach a window of the program, quietly, since there is no typist to tell.

#include "WinHook.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

namespace {

const QList<qint32> TransportKeys{19, 118, 120, 121, 122, 123};

class KeyWidget : public QWidget {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

} // namespace

class TestWinHookFallback : public QObject {
    Q_OBJECT

private:
    KeyWidget* window_ = nullptr;
    QList<qint32> reported_;

    // Types the key into the window as the platform would deliver it.
    void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window_->windowHandle(), key, modifiers);
    }

    // Records every report; consumes it when asked to.
    void Record(WinHook& hook, bool consume) {
        connect(&hook, &WinHook::KeyDown, this, [this, consume](qint32& code, bool& consumed) {
            reported_ << code;
            consumed = consume;
        });
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        reported_.clear();
        window_ = new KeyWidget;
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }

    void cleanup() { delete window_; }

    void consumedKeysAreReportedOnceAndEaten_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("code");
        QTest::newRow("Pause") << int{Qt::Key_Pause} << 0 << 19;
        QTest::newRow("F7") << int{Qt::Key_F7} << 0 << 118;
        QTest::newRow("F9") << int{Qt::Key_F9} << 0 << 120;
        QTest::newRow("F10") << int{Qt::Key_F10} << 0 << 121;
        QTest::newRow("F11") << int{Qt::Key_F11} << 0 << 122;
        QTest::newRow("F12") << int{Qt::Key_F12} << 0 << 123;
        QTest::newRow("Ctrl+F10") << int{Qt::Key_F10} << int{Qt::ControlModifier} << 121;
        QTest::newRow("Shift+Alt+F12")
            << int{Qt::Key_F12} << int{Qt::ShiftModifier | Qt::AltModifier} << 123;
        QTest::newRow("F8 is not a hook key") << int{Qt::Key_F8} << 0 << 0;
        QTest::newRow("A is not a hook key") << int{Qt::Key_A} << 0 << 0;
    }
    void consumedKeysAreReportedOnceAndEaten() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, code);
        WinHook hook;
        QSignalSpy notices(&hook, &WinHook::Notice);
        hook.SetKeys(TransportKeys);
        QCOMPARE(notices.count(), 0);
        Record(hook, true);
        Type(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(reported_, code ? QList<qint32>{code} : QList<qint32>{});
        // The modifier keys themselves reach the window.
        QCOMPARE(window_->keys.contains(key), code == 0);
    }

    // A report that nobody consumes leaves the key to the window, and is still sent only once
    // although the key passes from the window on to its widget.
    void unconsumedKeysGoOn() {
        WinHook hook;
        hook.SetKeys(TransportKeys);
        Record(hook, false);
        Type(Qt::Key_F10);
        QCOMPARE(reported_, QList<qint32>{121});
        QCOMPARE(window_->keys, QList<int>{Qt::Key_F10});
    }

    void newKeySetReplacesTheOld() {
        WinHook hook;
        hook.SetKeys(TransportKeys);
        hook.SetKeys({121, 5000});
        Record(hook, true);
        Type(Qt::Key_F9);
        Type(Qt::Key_F10);
        QCOMPARE(reported_, QList<qint32>{121});
        QCOMPARE(window_->keys, QList<int>{Qt::Key_F9});
    }

    // A receiver may delete the hook; its keys then go to the window again.
    void receiverMayDeleteTheHook() {
        auto* hook = new WinHook;
        hook->SetKeys(TransportKeys);
        connect(hook, &WinHook::KeyDown, this, [&hook](qint32&, bool& consumed) {
            consumed = true;
            delete hook;
            hook = nullptr;
        });
        Type(Qt::Key_F10);
        QVERIFY(!hook);
        QVERIFY(window_->keys.isEmpty());
        Type(Qt::Key_F10);
        QCOMPARE(window_->keys, QList<int>{Qt::Key_F10});
    }
};

QTEST_MAIN(TestWinHookFallback)
#include "test_WinHookFallback.moc"
