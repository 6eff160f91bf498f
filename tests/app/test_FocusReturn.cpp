// Go to Time run by a global key while the typist writes in another program: on an X server of
// the test's own (no window manager), a window of another X client holds the focus; once the
// dialog is answered or cancelled, the focus is back in that window.

#include "ActionTable.h"
#include "AuralisProgram.h"
#include "FakeMediaPlayer.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

// Another program's window on the same display, with the keyboard focus.
class Document {
public:
    Document() : connection_(xcb_connect(nullptr, nullptr)) {}
    ~Document() { xcb_disconnect(connection_); }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    bool TakeFocus() {
        if (xcb_connection_has_error(connection_))
            return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(connection_, window_);
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
        return HasFocus();
    }
    bool HasFocus() const {
        const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr),
            &std::free);
        return focus && focus->focus == window_;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
};

} // namespace

class TestFocusReturn : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void goToTimeGivesTheFocusBack_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("a time, Enter") << "0:05";
        QTest::newRow("Esc") << QString();
    }
    void goToTimeGivesTheFocusBack() {
        QFETCH(QString, typed);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        auto* player = new FakeMediaPlayer;
        player->fileName = QStringLiteral("/d/memo.wav");
        player->duration = 100;
        AuralisProgram program(player, QString());
        program.Window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&program.Window()));
        Document document;
        QVERIFY(document.TakeFocus());
        QTRY_VERIFY(QApplication::activeWindow() == nullptr);

        QVERIFY(program.RunAction(ActionTable::GoToTime));
        QWidget* dialog = program.Window().findChild<QWidget*>(QStringLiteral("frmGoToTime"));
        QVERIFY(dialog);
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        QVERIFY(!document.HasFocus());
        if (typed.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            QTest::keyClicks(dialog->findChild<QLineEdit*>(), typed);
            QTest::keyClick(dialog, Qt::Key_Return);
            QCOMPARE(player->position, 5.0);
        }
        QTRY_VERIFY(document.HasFocus());
    }
};

QTEST_MAIN(TestFocusReturn)
#include "test_FocusReturn.moc"
