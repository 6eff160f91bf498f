#include "DesktopKeys.h"
#include "frmDesktopKeys.h"
#include "mod_RegistryAPI.h"
#include "support/StoredSettings.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace {

// The space in the path makes the expected commands show quoting: the whole path stands in single
// quotes, followed by --command and the quoted id.
const QString ProgramPath = QStringLiteral("/opt/Auralis 2000/Auralis2000");

// How the fake portal answers Bind.
enum class Answer { BindsAll, BindsFirst, BindsNone, Unavailable };

// Answers Bind from the event loop, as the portal does.
class FakePortal : public GlobalShortcutsSource {
public:
    explicit FakePortal(Answer answer) : answer_(answer) {}

    // The answer is queued, so neither signal can fire before Bind returns. The lambda copies the
    // list because the caller's reference may be gone by then, and with this as context Qt drops
    // the call if the portal is destroyed first.
    void Bind(const QList<DesktopShortcut>& shortcuts) override {
        ++binds;
        QMetaObject::invokeMethod(
            this,
            [this, shortcuts] {
                if (answer_ == Answer::Unavailable) {
                    Q_EMIT Unavailable(QStringLiteral("No portal here."));
                    return;
                }
                // With BindsFirst the map is empty only for the first shortcut, so play-pause gets
                // "Press play-pause" and goto-timestamp stays out. With BindsNone nothing is
                // inserted, and Bound still goes out with an empty map, which is a different case
                // from Unavailable.
                QMap<QString, QString> triggers;
                for (const DesktopShortcut& shortcut : shortcuts)
                    if (answer_ == Answer::BindsAll ||
                        (answer_ == Answer::BindsFirst && triggers.isEmpty()))
                        triggers.insert(shortcut.id, QStringLiteral("Press ") + shortcut.id);
                Q_EMIT Bound(triggers);
            },
            Qt::QueuedConnection);
    }

    // Lets a test prove that Bind ran once on Wayland and not at all on X11.
    int binds = 0;

private:
    Answer answer_;
};

// GNOME's settings, in memory; shared with the test, which keeps it across two starts.
struct FakeStoreState {
    // Empty when the store can be used, otherwise the reason why it cannot.
    QString unavailable;
    // What Ours returns. Add replaces it and Remove empties it; a test may also fill it directly
    // to imitate entries from an earlier run.
    QList<CustomShortcutsStore::Entry> ours;
    // id -> the name of the typist's shortcut with the same key.
    QMap<QString, QString> theirs;
    // The list exactly as the last Add received it, so a test can see whether a preferred key was
    // taken out on the way.
    QList<DesktopShortcut> added;
    // Counts calls of Add over all starts that share this state, not per start.
    int adds = 0;
};

class FakeStore : public CustomShortcutsStore {
public:
    explicit FakeStore(std::shared_ptr<FakeStoreState> state) : state_(std::move(state)) {}

    QString Unavailable() const override { return state_->unavailable; }
    // Replaces the former entries instead of appending. The made-up texts, such as "stored command
    // of play-pause", differ from the command the program would build, so a test can tell whether
    // the dialog shows what is stored. The empty result means success.
    QString Add(const QList<DesktopShortcut>& shortcuts) override {
        ++state_->adds;
        state_->added = shortcuts;
        state_->ours.clear();
        for (const DesktopShortcut& shortcut : shortcuts)
            state_->ours << Entry{shortcut.id, QStringLiteral("key of ") + shortcut.id,
                                  QStringLiteral("stored command of ") + shortcut.id, false};
        return {};
    }
    QList<Entry> Ours() const override { return state_->ours; }
    // Matches by id instead of comparing keys: a test declares a clash by putting the shortcut's
    // id into theirs, with the name of the typist's shortcut as its value.
    QList<Clash> Clashes(const QList<DesktopShortcut>& shortcuts) const override {
        QList<Clash> clashes;
        for (const DesktopShortcut& shortcut : shortcuts)
            if (state_->theirs.contains(shortcut.id))
                clashes << Clash{shortcut, state_->theirs.value(shortcut.id)};
        return clashes;
    }
    QString Remove() override {
        state_->ours.clear();
        return {};
    }

private:
    // Shared because the store itself passes to DesktopKeys, while the test goes on reading and
    // changing the state, even after that object is gone.
    std::shared_ptr<FakeStoreState> state_;
};

// One shortcut with a preferred key and one without. An empty QKeyCombination holds
// Qt::Key_unknown, the value that the clash test also expects once a key has been taken away.
QList<DesktopShortcut> Shortcuts() {
    return {{QStringLiteral("play-pause"), QStringLiteral("Play/Pause"), Qt::Key_Pause},
            {QStringLiteral("goto-timestamp"), QStringLiteral("Go to Timestamp"), {}}};
}

} // namespace

// Lets the test tables carry Answer in a column. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Answer)

class TestDesktopKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void session_data();
    void session();
    void decides_data();
    void decides();
    void offersGnomeOnce_data();
    void offersGnomeOnce();
    void dialogAddsAndRemoves();
    void dialogSaysWhatThePortalBound_data();
    void dialogSaysWhatThePortalBound();
    void asksAboutTheTypistsKeys_data();
    void asksAboutTheTypistsKeys();
    void dialogShowsStaleEntries();

private:
    struct Start {
        // Not owned: it points into the object held by keys, so it must not be used after keys is
        // reset.
        FakePortal* portal;
        std::unique_ptr<DesktopKeys> keys;
        std::unique_ptr<QSignalSpy> notices;
        std::unique_ptr<QSignalSpy> actions;
        // The portal's answer was handled (only asked for on Wayland).
        bool answered = false;
    };
    // One start of the program: its coordinator, started on a shown window and left until the
    // portal's answer has been handled.
    Start StartKeys(const DesktopKeys::Session& session, Answer answer);
    // Searches all descendants of the window; type and object name must both match. Returns null
    // when there is no such box, which tests use to prove that nothing was asked or told.
    template <typename T = QMessageBox> T* Find(const char* name) const {
        return window_->findChild<T*>(QLatin1String(name));
    }
    // The dialog, shown and exposed; with its controls found by name.
    frmDesktopKeys* Dialog(DesktopKeys& keys) const;
    // The texts of one column, top to bottom. Column 1 holds the keys and column 2 the commands.
    static QStringList Column(const frmDesktopKeys& dialog, int column);
    static QString State(const frmDesktopKeys& dialog);

    // Must stay declared before settings_, whose initializer asks it for a path; members are
    // initialized in the order of declaration.
    QTemporaryDir config_;
    const StoredSettings::OwnFile settings_{
        config_.filePath(QStringLiteral("Corvane Software.conf"))};
    std::unique_ptr<QWidget> window_;
    std::shared_ptr<FakeStoreState> store_;
};

// A failure here ends the whole run, so no test goes on with a settings path in a folder that
// could not be made.
void TestDesktopKeys::initTestCase() {
    QVERIFY(config_.isValid());
}

// Runs before each data row. Removing the settings file forgets that an earlier row was already
// offered or told something; otherwise only the first row would see a box.
void TestDesktopKeys::init() {
    QFile::remove(config_.filePath(QStringLiteral("Corvane Software.conf")));
    window_ = std::make_unique<QWidget>();
    window_->show();
    store_ = std::make_shared<FakeStoreState>();
}

// A test's local Start is destroyed when the test function returns, so here the coordinator is
// already gone before its window. The opposite order is what decides() goes through on purpose.
void TestDesktopKeys::cleanup() {
    window_.reset();
}

TestDesktopKeys::Start TestDesktopKeys::StartKeys(const DesktopKeys::Session& session,
                                                  Answer answer) {
    auto portal = std::make_unique<FakePortal>(answer);
    // The plain pointer has to be taken before the move below hands the portal over.
    Start start{portal.get(), nullptr, nullptr, nullptr, false};
    start.keys = std::make_unique<DesktopKeys>(session, std::move(portal),
                                               std::make_unique<FakeStore>(store_), ProgramPath,
                                               window_.get());
    // Both spies are attached before Start, so a signal sent during Start itself is recorded too.
    start.notices = std::make_unique<QSignalSpy>(start.keys.get(), &DesktopKeys::Notice);
    start.actions = std::make_unique<QSignalSpy>(start.keys.get(), &DesktopKeys::Action);
    start.keys->Start(Shortcuts());
    if (session.wayland) {
        // Creating this spy after Start loses nothing of the answer, because the fake portal
        // queues it and it is delivered only while wait runs the event loop. After 5 seconds
        // without StateChanged, answered becomes false and the caller's check fails.
        QSignalSpy changed(start.keys.get(), &DesktopKeys::StateChanged);
        start.answered = changed.wait(5000);
    } else {
        // Without Wayland there is no answer to wait for; one pass over pending events lets queued
        // work show its effect, so a wrongly opened box would be found.
        QCoreApplication::processEvents();
    }
    return start;
}

// Returns null both when no dialog was created and when it did not appear on screen in time, so
// one check in the caller covers both.
frmDesktopKeys* TestDesktopKeys::Dialog(DesktopKeys& keys) const {
    keys.ShowDialog();
    auto* dialog = Find<frmDesktopKeys>("frmDesktopKeys");
    if (dialog != nullptr && !QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    return dialog;
}

QStringList TestDesktopKeys::Column(const frmDesktopKeys& dialog, int column) {
    const auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lstKeys"));
    QStringList texts;
    // Only top-level rows are read, in the order shown, which the tests expect to be the order of
    // Shortcuts().
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts << list->topLevelItem(row)->text(column);
    return texts;
}

QString TestDesktopKeys::State(const frmDesktopKeys& dialog) {
    return dialog.findChild<QLabel*>(QStringLiteral("lblState"))->text();
}

void TestDesktopKeys::session_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<bool>("gnome");
    QTest::addColumn<bool>("xwayland");
    QTest::newRow("X11 GNOME") << "x11" << "" << "GNOME" << "xcb" << false << true << false;
    QTest::newRow("Wayland GNOME")
        << "wayland" << "wayland-0" << "GNOME" << "wayland" << true << true << false;
    // The session type is missing here, so the display variable alone has to mark the session as
    // Wayland. Together with the xcb platform that makes it XWayland.
    QTest::newRow("XWayland: only the display")
        << "" << "wayland-0" << "KDE" << "xcb" << true << false << true;
    QTest::newRow("Wayland: only the type") << "wayland" << "" << "sway" << "wayland" << true
                                            << false << false;
    QTest::newRow("GNOME among several")
        << "wayland" << "" << "ubuntu:GNOME" << "wayland" << true << true << false;
    QTest::newRow("GNOME Classic")
        << "wayland" << "" << "GNOME-Classic:GNOME" << "wayland" << true << true << false;
    // Entries of the colon-separated list count only as a whole: "ubuntu:GNOME" contains GNOME,
    // while "GNOMEish" does not.
    QTest::newRow("a name that only starts so")
        << "wayland" << "" << "GNOMEish" << "wayland" << true << false << false;
    QTest::newRow("nothing set") << "" << "" << "" << "xcb" << false << false << false;
}

void TestDesktopKeys::session() {
    QFETCH(QString, type);
    QFETCH(QString, display);
    QFETCH(QString, desktop);
    QFETCH(QString, platform);
    QFETCH(bool, wayland);
    QFETCH(bool, gnome);
    QFETCH(bool, xwayland);
    // A default-constructed environment is empty rather than a copy of the process's own, so the
    // desktop on which the test runs cannot change a result.
    QProcessEnvironment environment;
    // An empty cell leaves the variable unset instead of setting it to an empty text; only the
    // desktop variable is set in every row.
    if (!type.isEmpty())
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), type);
    if (!display.isEmpty())
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), display);
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
    const DesktopKeys::Session session = DesktopKeys::Session::Of(environment, platform);
    QCOMPARE(session.wayland, wayland);
    QCOMPARE(session.gnome, gnome);
    QCOMPARE(session.xwayland, xwayland);
}

void TestDesktopKeys::decides_data() {
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<bool>("gnome");
    QTest::addColumn<bool>("xwayland");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("storeProblem");
    QTest::addColumn<bool>("offers");
    // What the one-time notice says; empty: no notice.
    QTest::addColumn<QString>("notice");

    // The portal's reason, then where the keys still work, then the way to the commands. The cell
    // is a fragment to be found in the box's text, not the whole text.
    const QString windowOnly = "No portal here. Auralis 2000's keys work only while its window is "
                               "active. Keys on This Desktop shows the commands";
    QTest::newRow("X11: the grabs work")
        << false << true << false << Answer::BindsAll << "" << false << "";
    QTest::newRow("Wayland with a portal")
        << true << true << false << Answer::BindsAll << "" << false << "";
    QTest::newRow("Wayland GNOME without a portal")
        << true << true << false << Answer::Unavailable << "" << true << "";
    // A portal that answers but binds nothing leads to the same offer on GNOME as no portal at
    // all.
    QTest::newRow("Wayland GNOME, the portal binds none")
        << true << true << false << Answer::BindsNone << "" << true << "";
    QTest::newRow("Wayland elsewhere without a portal")
        << true << false << false << Answer::Unavailable << "" << false << windowOnly;
    QTest::newRow("XWayland elsewhere without a portal")
        << true << false << true << Answer::Unavailable << "" << false
        << "only while it or another X11 program is in front, not in Wayland programs.";
    QTest::newRow("the portal binds none")
        << true << false << false << Answer::BindsNone << "" << false
        << "The desktop bound none of the keys. Auralis 2000's keys work only while";
    // BindsFirst leaves out only goto-timestamp, so the notice must name that shortcut by its
    // title and limit its statement to "Those keys".
    QTest::newRow("the portal binds some")
        << true << false << true << Answer::BindsFirst << "" << false
        << "The desktop did not bind the keys of Go to Timestamp. Those keys work only while "
           "Auralis 2000 or another X11 program is in front";
    // When GNOME's settings cannot be used there is nothing to offer, so the typist gets the same
    // notice as on other desktops.
    QTest::newRow("Wayland GNOME without its settings")
        << true << true << false << Answer::Unavailable << "not installed" << false << windowOnly;
}

// What one start does on each kind of desktop; the second start never asks or tells again.
void TestDesktopKeys::decides() {
    QFETCH(bool, wayland);
    QFETCH(bool, gnome);
    QFETCH(bool, xwayland);
    QFETCH(Answer, answer);
    QFETCH(QString, storeProblem);
    QFETCH(bool, offers);
    QFETCH(QString, notice);
    // Set before the start, since the decision between offer and notice falls while StartKeys
    // runs.
    store_->unavailable = storeProblem;

    Start first = StartKeys({wayland, gnome, xwayland}, answer);
    // StartKeys waits for an answer only on Wayland, so on X11 this must stay false, and Bind must
    // not have been called either.
    QCOMPARE(first.answered, wayland);
    QCOMPARE(first.portal->binds, wayland ? 1 : 0);
    QCOMPARE(Find("msgDesktopKeysOffer") != nullptr, offers);
    // The explanation comes in a box of its own; the Notice signal stays silent at a start.
    QCOMPARE(first.notices->size(), 0);
    auto* box = Find("msgDesktopKeysNotice");
    QCOMPARE(box != nullptr, !notice.isEmpty());
    if (box != nullptr) {
        // A few sentences; the commands are in the dialog, one button away.
        QVERIFY2(box->text().contains(notice), qPrintable(box->text()));
        QVERIFY2(!box->text().contains("--command"), qPrintable(box->text()));
        // The box must not block the program's window while it is open.
        QVERIFY(!box->isModal());
        box->findChild<QPushButton*>(QStringLiteral("cmdShowDesktopKeys"))->click();
        QVERIFY(Find<frmDesktopKeys>("frmDesktopKeys") != nullptr);
    }
    // The X11 row also carries BindsAll, but its portal was never asked, so the answer counts only
    // together with wayland.
    const bool binds = answer == Answer::BindsAll || answer == Answer::BindsFirst;
    if (wayland && binds) {
        // Imitates a key press reported by the desktop: the id has to come out of Action unchanged
        // and exactly once.
        Q_EMIT first.portal->Activated(QStringLiteral("play-pause"));
        QCOMPARE(first.actions->size(), 1);
        QCOMPARE(first.actions->at(0).at(0).toString(), QStringLiteral("play-pause"));
    }
    if (offers)
        Find("msgDesktopKeysOffer")->button(QMessageBox::No)->click();
    // The program ends as it does: the window first, with its boxes, then the keys.
    window_ = std::make_unique<QWidget>();
    // From here on first.portal is dangling; the checks below use only the second start.
    first.keys.reset();
    window_->show();

    // Same desktop and same answer as before, so only the settings file written by the first start
    // can keep the boxes away. The store's counter covers both starts and proves that nothing was
    // added unasked.
    Start second = StartKeys({wayland, gnome, xwayland}, answer);
    QVERIFY(Find("msgDesktopKeysOffer") == nullptr);
    QVERIFY(Find("msgDesktopKeysNotice") == nullptr);
    QCOMPARE(second.notices->size(), 0);
    QCOMPARE(store_->adds, 0);
}

void TestDesktopKeys::offersGnomeOnce_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestDesktopKeys::offersGnomeOnce() {
    QFETCH(bool, accept);

    Start first = StartKeys({true, true, false}, Answer::Unavailable);
    QVERIFY(first.answered);
    QMessageBox* offer = Find("msgDesktopKeysOffer");
    QVERIFY(offer != nullptr);
    QVERIFY(!offer->isModal());
    // The offer names each key with its shortcut: Qt::Key_Pause and the title Play/Pause give
    // "Pause for Play/Pause".
    QVERIFY(offer->text().contains(QStringLiteral("Pause for Play/Pause")));
    offer->button(accept ? QMessageBox::Yes : QMessageBox::No)->click();
    // Retries while the event loop runs, since the box may be deleted only after the click has
    // returned.
    QTRY_VERIFY(Find("msgDesktopKeysOffer") == nullptr);
    // Yes adds once and reports the outcome through one Notice; No does neither.
    QCOMPARE(store_->adds, accept ? 1 : 0);
    QCOMPARE(first.notices->size(), accept ? 1 : 0);
    using namespace mod_RegistryAPI;
    // The mark is stored after either answer, so a No is as final as a Yes.
    QCOMPARE(GetSettingValue(ApplicationName, SectionName, DesktopKeys::OfferedKey, {}),
             QStringLiteral("1"));
    first.keys.reset();

    Start second = StartKeys({true, true, false}, Answer::Unavailable);
    QVERIFY(Find("msgDesktopKeysOffer") == nullptr);
    QCOMPARE(second.notices->size(), 0);
    // The counter is shared by both starts: after a Yes it stays at 1 instead of rising to 2.
    QCOMPARE(store_->adds, accept ? 1 : 0);
}

void TestDesktopKeys::dialogAddsAndRemoves() {
    Start start = StartKeys({true, true, false}, Answer::Unavailable);
    QVERIFY(start.answered);
    // Declines the offer first, so that the store is still empty and the dialog's own buttons do
    // the work.
    Find("msgDesktopKeysOffer")->button(QMessageBox::No)->click();
    frmDesktopKeys* dialog = Dialog(*start.keys);
    QVERIFY(dialog != nullptr);
    QVERIFY(!dialog->isModal());
    auto* add = dialog->findChild<QPushButton*>(QStringLiteral("cmdAddGnome"));
    auto* remove = dialog->findChild<QPushButton*>(QStringLiteral("cmdRemoveGnome"));
    QVERIFY(add && remove);
    // The problem as a sentence of its own, never wrapped in brackets.
    QVERIFY2(State(*dialog).startsWith("No portal here. Auralis 2000's keys work only while"),
             qPrintable(State(*dialog)));
    // The commands to give keys: this program by its full path.
    QCOMPARE(Column(*dialog, 2),
             (QStringList{"'/opt/Auralis 2000/Auralis2000' --command 'play-pause'",
                          "'/opt/Auralis 2000/Auralis2000' --command 'goto-timestamp'"}));
    // Remove shows only while the store has entries of this program; it appears after the add and
    // disappears after the removal.
    QVERIFY(add->isVisible());
    QVERIFY(!remove->isVisible());

    add->click();
    QCOMPARE(store_->adds, 1);
    // Read straight after the click without running the event loop, so the dialog has to refresh
    // its list within the click.
    QCOMPARE(Column(*dialog, 1), (QStringList{"key of play-pause", "key of goto-timestamp"}));
    // As GNOME keeps it.
    QCOMPARE(Column(*dialog, 2),
             (QStringList{"stored command of play-pause", "stored command of goto-timestamp"}));
    QVERIFY(remove->isVisible());

    remove->click();
    QVERIFY(store_->ours.isEmpty());
    QCOMPARE(Column(*dialog, 1), (QStringList{"", ""}));
    QVERIFY(!remove->isVisible());

    // The way out: closing deletes it; a later ShowDialog makes a new one.
    QPointer<frmDesktopKeys> closed = dialog;
    dialog->close();
    // The QPointer turns null once the dialog is destroyed; the retry gives a deletion put off to
    // the event loop time to happen.
    QTRY_VERIFY(closed.isNull());
}

void TestDesktopKeys::dialogSaysWhatThePortalBound_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("all") << Answer::BindsAll
                         << "The desktop hands these keys to Auralis 2000 in every program."
                         << QStringList{"Press play-pause", "Press goto-timestamp"};
    // The bound key shows its trigger and the other one "not bound"; the second sentence speaks
    // only of the keys left out.
    QTest::newRow("some") << Answer::BindsFirst
                          << "The desktop hands the keys shown to Auralis 2000 in every program. "
                             "Those keys work only while Auralis 2000's window is active."
                          << QStringList{"Press play-pause", "not bound"};
    QTest::newRow("none") << Answer::BindsNone
                          << "The desktop bound none of the keys. Auralis 2000's keys work only "
                             "while its window is active. To use them in every program, give "
                             "keys of your desktop the commands below."
                          << QStringList{"not bound", "not bound"};
}

void TestDesktopKeys::dialogSaysWhatThePortalBound() {
    QFETCH(Answer, answer);
    QFETCH(QString, state);
    QFETCH(QStringList, keys);
    // Wayland, but neither GNOME nor XWayland, so the texts speak of the program's own window and
    // suggest no GNOME shortcuts.
    Start start = StartKeys({true, false, false}, answer);
    QVERIFY(start.answered);
    frmDesktopKeys* dialog = Dialog(*start.keys);
    QVERIFY(dialog != nullptr);
    // Compares the whole text, unlike the notice checks, so any change of wording in the dialog
    // has to be repeated in the table.
    QCOMPARE(State(*dialog), state);
    QCOMPARE(Column(*dialog, 1), keys);
}

void TestDesktopKeys::asksAboutTheTypistsKeys_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("adds");
    // Play/Pause's key as added; only checked when added.
    QTest::addColumn<int>("playPauseKey");
    // The clashing shortcut is still added, only without its key: two entries arrive and
    // Play/Pause carries Qt::Key_unknown.
    QTest::newRow("without those keys") << "cmdAddWithout" << 1 << int(Qt::Key_unknown);
    QTest::newRow("anyway") << "cmdAddAnyway" << 1 << int(Qt::Key_Pause);
    QTest::newRow("cancel") << "" << 0 << int(Qt::Key_unknown);
}

// Pause already runs the typist's own "Mute" shortcut: Add GNOME Shortcuts says so first.
void TestDesktopKeys::asksAboutTheTypistsKeys() {
    QFETCH(QString, button);
    QFETCH(int, adds);
    QFETCH(int, playPauseKey);
    store_->theirs.insert(QStringLiteral("play-pause"), QStringLiteral("Mute"));
    Start start = StartKeys({true, true, false}, Answer::Unavailable);
    QVERIFY(start.answered);
    Find("msgDesktopKeysOffer")->button(QMessageBox::No)->click();
    frmDesktopKeys* dialog = Dialog(*start.keys);
    QVERIFY(dialog != nullptr);
    dialog->findChild<QPushButton*>(QStringLiteral("cmdAddGnome"))->click();

    // The question is a child of the dialog, not of the window directly. It is found right after
    // the click, so it must open without blocking: a box with its own event loop would keep
    // click() from returning.
    auto* ask = dialog->findChild<QMessageBox*>(QStringLiteral("msgGnomeClashes"));
    QVERIFY(ask != nullptr);
    QVERIFY2(ask->text().contains("Pause (Play/Pause) runs your shortcut \"Mute\""),
             qPrintable(ask->text()));
    QCOMPARE(store_->adds, 0);
    // Cancel is tested by rejecting the box, as closing it would, and must leave the store
    // untouched.
    if (button.isEmpty())
        ask->reject();
    else
        ask->findChild<QPushButton*>(button)->click();
    QCOMPARE(store_->adds, adds);
    if (adds > 0) {
        QCOMPARE(store_->added.size(), 2);
        QCOMPARE(store_->added.at(0).preferred.toCombined(), playPauseKey);
        QVERIFY(!dialog->findChild<QLabel*>(QStringLiteral("lblOutcome"))->text().isEmpty());
    }
}

void TestDesktopKeys::dialogShowsStaleEntries() {
    // Filled before the start, as if left by an earlier run. The stale flag turns "Pause" into
    // "Pause (stale)", and an empty binding is shown as "no key".
    store_->ours = {{QStringLiteral("play-pause"), QStringLiteral("Pause"),
                     QStringLiteral("'/old/place/Auralis2000' --command 'play-pause'"), true},
                    {QStringLiteral("goto-timestamp"), QString(),
                     QStringLiteral("'/opt/Auralis 2000/Auralis2000' --command 'goto-timestamp'"),
                     false}};
    Start start = StartKeys({true, true, false}, Answer::Unavailable);
    QVERIFY(start.answered);
    frmDesktopKeys* dialog = Dialog(*start.keys);
    QVERIFY(dialog != nullptr);
    QCOMPARE(Column(*dialog, 1), (QStringList{"Pause (stale)", "no key"}));
    QCOMPARE(Column(*dialog, 2),
             (QStringList{"'/old/place/Auralis2000' --command 'play-pause'",
                          "'/opt/Auralis 2000/Auralis2000' --command 'goto-timestamp'"}));
    QVERIFY2(State(*dialog).contains("Update GNOME Shortcuts makes them run this one"),
             qPrintable(State(*dialog)));
}

// Creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestDesktopKeys)
#include "test_DesktopKeys.moc"
