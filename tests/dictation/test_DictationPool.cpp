#include "DictationFixture.h"
#include "DictationList.h"
#include "DictationSettings.h"
#include "FileNames.h"
#include "SettingsAccess.h"
#include "SharedMarks.h"
#include "StateFile.h"
#include "StateStore.h"
#include "frmDictationList.h"
#include "support/StoredSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace DictationFixture;

// Two typists' lists of one watched folder, each with a state of its own, as two machines on a
// share see it (the share's own behaviour is tested on a real network file system elsewhere):
// claims made when asked for the next dictation and when loading, shown and skipped by the
// other; marks passed on through the share; a stale claim taken over only when asked.
class TestDictationPool : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home_;
    const StoredSettings::OwnFile settings_{
        home_.filePath(QStringLiteral("config/Corvane Software.conf"))};
    QString inbox_;

    struct Typist {
        std::unique_ptr<StateStore> store;
        std::unique_ptr<DictationList> list;
    };

    // A typist's list of the inbox, its state read and the share's claims and marks read.
    Typist Start(const QString& name) {
        Typist typist;
        if (!SettingsSchema::Batch().Set(DictationSettings::TypistName, name).Save())
            return typist;
        typist.store = std::make_unique<StateStore>(std::make_unique<StateFile>(
            home_.filePath(QString::fromLatin1(QTest::currentTestFunction()) + '/' + name)));
        QSignalSpy(typist.store.get(), &StateStore::Ready).wait();
        typist.list = std::make_unique<DictationList>(
            *typist.store, home_.filePath(QStringLiteral("no media")), QString());
        Read(typist);
        return typist;
    }
    // The share read again by the typist's list, as its poll does.
    static void Read(Typist& typist) {
        SharedFolders& shared = typist.list->Shared();
        QVERIFY(QTest::qWaitFor([&shared] { return !shared.Polling(); }));
        shared.Poll();
        QVERIFY(QTest::qWaitFor([&shared] { return !shared.Polling(); }));
    }
    QString Status(Typist& typist, const QString& name) const {
        DictationModel& model = typist.list->Model();
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.index(row, 0).data(DictationModel::PathRole).toString() == inbox_ + name)
                return model.index(row, DictationModel::Status).data().toString();
        return {};
    }

private Q_SLOTS:
    void init() {
        inbox_ = home_.filePath(QString::fromLatin1(QTest::currentTestFunction()));
        QVERIFY(QDir().mkpath(inbox_));
        QVERIFY(SettingsSchema::Batch()
                    .Set(DictationSettings::DictationFolders, inbox_)
                    .Set(DictationSettings::DictationDoneFolder, QString())
                    .Save());
        for (const auto& [name, age] : {std::pair{"/a.wav", 500}, {"/b.wav", 400}, {"/c.wav", 300}})
            QVERIFY(WriteOld(inbox_ + name, PcmWave::Silence(1), age));
    }

    // Asking at once, two typists get two dictations; each sees the other's; a mark made by one
    // reaches the other's list and state.
    void twoTypistsOneQueue() {
        Typist ann = Start(QStringLiteral("Ann"));
        Typist bob = Start(QStringLiteral("Bob"));
        QCOMPARE(ann.list->NextDictation().value_or(QString()), inbox_ + "/a.wav");
        // Bob has not read Ann's claim yet: the claim itself keeps him off a.wav.
        QCOMPARE(bob.list->NextDictation().value_or(QString()), inbox_ + "/b.wav");
        ann.list->SetLoaded(inbox_ + "/a.wav");
        bob.list->SetLoaded(inbox_ + "/b.wav");
        Read(ann);
        Read(bob);
        QCOMPARE(Status(bob, "/a.wav"), QStringLiteral("taken by Ann"));
        QCOMPARE(Status(ann, "/b.wav"), QStringLiteral("taken by Bob"));
        QCOMPARE(Status(ann, "/a.wav"), QStringLiteral("started"));

        ann.list->SetNote(inbox_ + "/c.wav", QStringLiteral("for the proofreader"));
        ann.list->SetUrgent(inbox_ + "/c.wav", true);
        QCOMPARE(ann.list->MarkDone(inbox_ + "/a.wav"), QString());
        Read(bob);
        const DictationMark c = bob.list->Model().MarkOf(inbox_ + "/c.wav");
        QVERIFY(c.urgent);
        QCOMPARE(c.note, QStringLiteral("for the proofreader"));
        QCOMPARE(bob.list->Model().StateOf(inbox_ + "/a.wav"), DictationModel::State::Done);
        QVERIFY(bob.store->State().MarkOf(*FileKey::Of(inbox_ + "/a.wav")).done);
        QCOMPARE(Status(bob, "/a.wav"), QStringLiteral("done"));
        // Done and given up by Ann, taken by Bob: nothing is left for Ann.
        QCOMPARE(ann.list->NextDictation().value_or(QString()), inbox_ + "/c.wav");
        ann.list->SetLoaded(inbox_ + "/c.wav");
        QCOMPARE(bob.list->NextDictation().value_or(QString()), QString());

        // Given up when Ann's list goes (the program quits): Bob may have it.
        ann = {};
        Read(bob);
        QCOMPARE(Status(bob, "/c.wav"), QStringLiteral("new"));
        // Urgent (Ann's mark) first.
        QCOMPARE(bob.list->NextDictation().value_or(QString()), inbox_ + "/c.wav");
    }

    // A dictation whose name is not UTF-8 (a recorder's Latin-1 name) is claimed, shown as taken
    // and marked across the pool under its own name, like any other.
    void nameThatIsNotUtf8() {
        const QString name = FileNames::Decode(QByteArrayLiteral("/r\xe9union.wav"));
        QVERIFY(WriteOld(inbox_ + name, PcmWave::Silence(1), 600));
        Typist ann = Start(QStringLiteral("Ann"));
        Typist bob = Start(QStringLiteral("Bob"));
        QCOMPARE(ann.list->NextDictation().value_or(QString()), inbox_ + name);
        ann.list->SetLoaded(inbox_ + name);
        ann.list->SetNote(inbox_ + name, QStringLiteral("names in Latin-1"));
        Read(bob);
        QCOMPARE(Status(bob, name), QStringLiteral("taken by Ann"));
        QCOMPARE(bob.list->Model().MarkOf(inbox_ + name).note, QStringLiteral("names in Latin-1"));
    }

    // A note another program wrote with a control character in it is kept as a note is kept,
    // once: reading the share again writes nothing.
    void foreignNoteKeptOnce() {
        Typist bob = Start(QStringLiteral("Bob"));
        const QString path = inbox_ + "/a.wav";
        const std::optional<DictationEntry> entry = bob.list->Model().EntryOf(path);
        QVERIFY(entry);
        QCOMPARE(SharedMarks::Write(path, {false, false, QStringLiteral("first\tsecond"),
                                           QStringLiteral("Ann"), entry->size, entry->modifiedMs}),
                 QString());
        Read(bob);
        QCOMPARE(bob.list->Model().MarkOf(path).note, QStringLiteral("first second"));
        QVERIFY(QTest::qWaitFor([&bob] { return !bob.store->HasUnwritten(); }));
        Q_EMIT bob.list->Shared().Changed();
        QVERIFY(!bob.store->HasUnwritten());
    }

    // A typist whose list lags behind (a share's caches) never gets a dictation another typist
    // has just marked done, nor one moved away to the Done folder meanwhile.
    void doneMeanwhileIsPassedBy() {
        Typist ann = Start(QStringLiteral("Ann"));
        Typist bob = Start(QStringLiteral("Bob"));
        ann.list->SetLoaded(inbox_ + "/a.wav");
        QCOMPARE(ann.list->MarkDone(inbox_ + "/a.wav"), QString());
        QCOMPARE(bob.list->NextDictation().value_or(QString()), inbox_ + "/b.wav");
        bob.list->SetLoaded(inbox_ + "/b.wav");

        const QString done = inbox_ + "-done";
        QVERIFY(QDir().mkpath(done));
        QVERIFY(SettingsSchema::Batch().Set(DictationSettings::DictationDoneFolder, done).Save());
        QCOMPARE(ann.list->MarkDone(inbox_ + "/c.wav"), QString());
        QVERIFY(QFileInfo::exists(done + "/c.wav"));
        QCOMPARE(bob.list->NextDictation().value_or(QString()), QString());
        QCOMPARE(bob.list->Shared().Claims().Held(), QStringList{inbox_ + "/b.wav"});
    }

    // Loading a dictation another typist has: a live claim is left theirs (and the typist told);
    // a stale one is offered, and taken only when the typist agrees.
    void loadingAnotherTypistsDictation() {
        Typist ann = Start(QStringLiteral("Ann"));
        Typist bob = Start(QStringLiteral("Bob"));
        ann.list->SetLoaded(inbox_ + "/a.wav");
        QSignalSpy problems(bob.list.get(), &DictationList::ClaimProblem);
        QSignalSpy stale(bob.list.get(), &DictationList::StaleClaim);
        bob.list->SetLoaded(inbox_ + "/a.wav");
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.first().first().toString().contains(QStringLiteral("typed by Ann")));
        QVERIFY(stale.isEmpty());
        QVERIFY(bob.list->Shared().Claims().Held().isEmpty());

        Age(inbox_ + "/.auralis2000/claims/a.wav.claim", ClaimStore::StaleSeconds + 60);
        bob.list->SetLoaded(QString());
        bob.list->SetLoaded(inbox_ + "/a.wav");
        QCOMPARE(stale.size(), 1);
        QCOMPARE(stale.first().at(0).toString(), inbox_ + "/a.wav");
        QCOMPARE(stale.first().at(1).toString(), QStringLiteral("Ann"));
        QVERIFY(bob.list->Shared().Claims().Held().isEmpty());
        QVERIFY(bob.list->TakeOver(inbox_ + "/a.wav"));
        QCOMPARE(bob.list->Shared().Claims().Held(), QStringList{inbox_ + "/a.wav"});
        QCOMPARE(ann.list->Shared().Claims().Renew(), QStringList{inbox_ + "/a.wav"});
    }

    // A dictation moved to the Done folder takes its shared mark with it off the share: a busy
    // folder's marks stay as many as its dictations.
    void movedDictationLeavesNoMark() {
        const QString done = inbox_ + "-done";
        QVERIFY(QDir().mkpath(done));
        QVERIFY(SettingsSchema::Batch().Set(DictationSettings::DictationDoneFolder, done).Save());
        Typist ann = Start(QStringLiteral("Ann"));
        ann.list->SetNote(inbox_ + "/b.wav", QStringLiteral("stays"));
        QCOMPARE(ann.list->MarkDone(inbox_ + "/a.wav"), QString());
        QVERIFY(QFileInfo::exists(done + "/a.wav"));
        QString error;
        QCOMPARE(SharedMarks::Read(inbox_, error).keys(), QStringList{QStringLiteral("b.wav")});
    }

    // A name changed in the list's window is stored and reaches the claims held at their next
    // renewal; a blank name is the user@host one.
    void typistRenamedInTheWindow() {
        Typist ann = Start(QStringLiteral("Ann"));
        ann.list->SetLoaded(inbox_ + "/a.wav");
        frmDictationList window(*ann.list);
        auto* name = window.findChild<QLineEdit*>(QStringLiteral("txtTypist"));
        QCOMPARE(name->text(), QStringLiteral("Ann"));
        name->setText(QStringLiteral(" Ann  Lee "));
        Q_EMIT name->editingFinished();
        QCOMPARE(name->text(), QStringLiteral("Ann Lee"));
        QCOMPARE(SettingsSchema::Read(DictationSettings::TypistName), QStringLiteral("Ann Lee"));
        QCOMPARE(ann.list->Shared().Claims().Renew(), QStringList());
        QCOMPARE(ClaimStore::ClaimsIn(inbox_, {}).value(QStringLiteral("a.wav")).typist,
                 QStringLiteral("Ann Lee"));
        name->clear();
        Q_EMIT name->editingFinished();
        QVERIFY(name->text().contains(QLatin1Char('@')));
    }
};

QTEST_MAIN(TestDictationPool)
#include "test_DictationPool.moc"
