#include "DesktopKeys.h"
#include "frmDesktopKeys.h"
#include "mod_RegistryAPI.h"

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

// Answers Bind from the event loop, as the portal does: binds, or is unavailable.
class FakePortal : public GlobalShortcutsSource {
public:
    explicit FakePortal(bool willBind) : willBind_(willBind) {}

    void Bind(const QList<DesktopShortcut>& shortcuts) override {
        ++binds;
        QMetaObject::invokeMethod(
            this,
            [this, shortcuts] {
                if (!willBind_) {
                    Q_EMIT Unavailable(QStringLiteral("no portal here"));
                    return;
                }
                QMap<QString, QString> triggers;
                for (const DesktopShortcut& shortcut : shortcuts)
                    triggers.insert(shortcut.id, QStringLiteral("Press ") + shortcut.id);
                Q_EMIT Bound(triggers);
            },
            Qt::QueuedConnection);
    }

    int binds = 0;

private:
    bool willBind_;
};

// GNOME's settings, in memory; shared with the test, which keeps it across two starts.
struct FakeStoreState {
    QString unavailable;
    QList<CustomShortcutsStore::Entry> ours;
    int adds = 0;
};

class FakeStore : public CustomShortcutsStore {
public:
    explicit FakeStore(std::shared_ptr<FakeStoreState> state) : state_(std::move(state)) {}

    QString Unavailable() const override { return state_->unavailable; }
    QString Add(const QList<DesktopShortcut>& shortcuts) override {
        ++state_->adds;
        state_->ours.clear();
        for (const DesktopShortcut& shortcut : shortcuts)
            state_->ours << Entry{shortcut.id, QStringLiteral("key of ") + shortcut.id};
        return {};
    }
    QList<Entry> Ours() const override { return state_->ours; }
    QString Remove() override {
        state_->ours.clear();
        return {};
    }

private:
    std::shared_ptr<FakeStoreState> state_;
};

QList<DesktopShortcut> Shortcuts() {
    return {{QStringLiteral("play-pause"), QStringLiteral("Play/Pause"), Qt::Key_Pause},
            {QStringLiteral("goto-timestamp"), QStringLiteral("Go to Timestamp"), {}}};
}

} // namespace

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

private:
    struct Start {
        FakePortal* portal;
        std::unique_ptr<DesktopKeys> keys;
        std::unique_ptr<QSignalSpy> notices;
        std::unique_ptr<QSignalSpy> actions;
        // The portal's answer was handled (only asked for on Wayland).
        bool answered = false;
    };
    // One start of the program: its coordinator, started on a shown window and left until the
    // portal's answer has been handled.
    Start StartKeys(const DesktopKeys::Session& session, bool portalBinds);
    QMessageBox* Offer() const;

    QTemporaryDir config_;
    std::unique_ptr<QWidget> window_;
    std::shared_ptr<FakeStoreState> store_;
};

void TestDesktopKeys::initTestCase() {
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
}

void TestDesktopKeys::init() {
    QFile::remove(config_.filePath(QStringLiteral("Corvane Software.conf")));
    window_ = std::make_unique<QWidget>();
    window_->show();
    store_ = std::make_shared<FakeStoreState>();
}

void TestDesktopKeys::cleanup() {
    window_.reset();
}

TestDesktopKeys::Start TestDesktopKeys::StartKeys(const DesktopKeys::Session& session,
                                                  bool portalBinds) {
    auto portal = std::make_unique<FakePortal>(portalBinds);
    Start start{portal.get(), nullptr, nullptr, nullptr, false};
    start.keys = std::make_unique<DesktopKeys>(session, std::move(portal),
                                               std::make_unique<FakeStore>(store_), window_.get());
    start.notices = std::make_unique<QSignalSpy>(start.keys.get(), &DesktopKeys::Notice);
    start.actions = std::make_unique<QSignalSpy>(start.keys.get(), &DesktopKeys::Action);
    start.keys->Start(Shortcuts());
    if (session.wayland) {
        QSignalSpy changed(start.keys.get(), &DesktopKeys::StateChanged);
        start.answered = changed.wait(5000);
    } else {
        QCoreApplication::processEvents();
    }
    return start;
}

QMessageBox* TestDesktopKeys::Offer() const {
    return window_->findChild<QMessageBox*>(QStringLiteral("msgDesktopKeysOffer"));
}

void TestDesktopKeys::session_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<bool>("gnome");
    QTest::newRow("X11 GNOME") << "x11" << "" << "GNOME" << false << true;
    QTest::newRow("Wayland GNOME") << "wayland" << "wayland-0" << "GNOME" << true << true;
    QTest::newRow("XWayland: only the display") << "" << "wayland-0" << "KDE" << true << false;
    QTest::newRow("Wayland: only the type") << "wayland" << "" << "sway" << true << false;
    QTest::newRow("GNOME among several") << "wayland" << "" << "ubuntu:GNOME" << true << true;
    QTest::newRow("GNOME Classic") << "wayland" << "" << "GNOME-Classic:GNOME" << true << true;
    QTest::newRow("a name that only starts so") << "wayland" << "" << "GNOMEish" << true << false;
    QTest::newRow("nothing set") << "" << "" << "" << false << false;
}

void TestDesktopKeys::session() {
    QFETCH(QString, type);
    QFETCH(QString, display);
    QFETCH(QString, desktop);
    QFETCH(bool, wayland);
    QFETCH(bool, gnome);
    QProcessEnvironment environment;
    if (!type.isEmpty())
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), type);
    if (!display.isEmpty())
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), display);
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
    const DesktopKeys::Session session = DesktopKeys::Session::Of(environment);
    QCOMPARE(session.wayland, wayland);
    QCOMPARE(session.gnome, gnome);
}

void TestDesktopKeys::decides_data() {
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<bool>("gnome");
    QTest::addColumn<bool>("portalBinds");
    QTest::addColumn<QString>("storeProblem");
    QTest::addColumn<bool>("asksPortal");
    QTest::addColumn<bool>("offers");
    QTest::addColumn<bool>("tellsCommands");

    QTest::newRow("X11: the grabs work") << false << true << true << "" << false << false << false;
    QTest::newRow("Wayland with a portal") << true << true << true << "" << true << false << false;
    QTest::newRow("Wayland GNOME without a portal")
        << true << true << false << "" << true << true << false;
    QTest::newRow("Wayland elsewhere without a portal")
        << true << false << false << "" << true << false << true;
    QTest::newRow("Wayland GNOME without its settings")
        << true << true << false << "not installed" << true << false << true;
}

// What one start does on each kind of desktop; the second start never asks or tells again.
void TestDesktopKeys::decides() {
    QFETCH(bool, wayland);
    QFETCH(bool, gnome);
    QFETCH(bool, portalBinds);
    QFETCH(QString, storeProblem);
    QFETCH(bool, asksPortal);
    QFETCH(bool, offers);
    QFETCH(bool, tellsCommands);
    store_->unavailable = storeProblem;

    Start first = StartKeys({wayland, gnome}, portalBinds);
    QCOMPARE(first.answered, asksPortal);
    QCOMPARE(first.portal->binds, asksPortal ? 1 : 0);
    QCOMPARE(Offer() != nullptr, offers);
    QCOMPARE(first.notices->size(), tellsCommands ? 1 : 0);
    if (tellsCommands) {
        const QString notice = first.notices->at(0).at(0).toString();
        QVERIFY2(notice.contains("Auralis2000 --command play-pause (Play/Pause)") &&
                     notice.contains("Auralis2000 --command goto-timestamp (Go to Timestamp)"),
                 qPrintable(notice));
    }
    QCOMPARE(first.keys->PortalTriggers().has_value(), asksPortal && portalBinds);
    if (asksPortal && portalBinds) {
        Q_EMIT first.portal->Activated(QStringLiteral("play-pause"));
        QCOMPARE(first.actions->size(), 1);
        QCOMPARE(first.actions->at(0).at(0).toString(), QStringLiteral("play-pause"));
    }
    if (offers)
        Offer()->button(QMessageBox::No)->click();
    first.keys.reset();

    Start second = StartKeys({wayland, gnome}, portalBinds);
    QVERIFY(Offer() == nullptr);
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

    Start first = StartKeys({true, true}, false);
    QVERIFY(first.answered);
    QMessageBox* offer = Offer();
    QVERIFY(offer != nullptr);
    QVERIFY(!offer->isModal());
    QVERIFY(offer->text().contains(QStringLiteral("Pause for Play/Pause")));
    offer->button(accept ? QMessageBox::Yes : QMessageBox::No)->click();
    QTRY_VERIFY(Offer() == nullptr);
    QCOMPARE(store_->adds, accept ? 1 : 0);
    QCOMPARE(first.notices->size(), accept ? 1 : 0);
    using namespace mod_RegistryAPI;
    QCOMPARE(GetSettingValue(ApplicationName, SectionName, DesktopKeys::OfferedKey, {}),
             QStringLiteral("1"));
    first.keys.reset();

    Start second = StartKeys({true, true}, false);
    QVERIFY(Offer() == nullptr);
    QCOMPARE(second.notices->size(), 0);
    QCOMPARE(store_->adds, accept ? 1 : 0);
}

void TestDesktopKeys::dialogAddsAndRemoves() {
    Start start = StartKeys({true, true}, false);
    QVERIFY(start.answered);
    Offer()->button(QMessageBox::No)->click();
    start.keys->ShowDialog();
    auto* dialog = window_->findChild<frmDesktopKeys*>(QStringLiteral("frmDesktopKeys"));
    QVERIFY(dialog != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(!dialog->isModal());
    const auto control = [dialog](const char* name) {
        return dialog->findChild<QWidget*>(QLatin1String(name));
    };
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("lstKeys"));
    auto* add = qobject_cast<QPushButton*>(control("cmdAddGnome"));
    auto* remove = qobject_cast<QPushButton*>(control("cmdRemoveGnome"));
    QVERIFY(list && add && remove);
    QVERIFY(qobject_cast<QLabel*>(control("lblState"))->text().contains("no portal here"));
    QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("Auralis2000 --command goto-timestamp"));
    QVERIFY(add->isVisible());
    QVERIFY(!remove->isVisible());

    add->click();
    QCOMPARE(store_->adds, 1);
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("key of play-pause"));
    QVERIFY(remove->isVisible());

    remove->click();
    QVERIFY(store_->ours.isEmpty());
    QCOMPARE(list->topLevelItem(0)->text(1), QString());
    QVERIFY(!remove->isVisible());

    // The way out: closing deletes it; a later ShowDialog makes a new one.
    QPointer<frmDesktopKeys> closed = dialog;
    dialog->close();
    QTRY_VERIFY(closed.isNull());
}

QTEST_MAIN(TestDesktopKeys)
#include "test_DesktopKeys.moc"
