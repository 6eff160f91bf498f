/*
 * Runs the dictation list against real files in a temporary home: a test typically writes
 * recordings into an inbox folder, opens a StateStore on a state folder, builds a DictationList
 * over that store, and then checks the model, the signals and the files on disk. Some tests go on
 * to drive frmDictationList, or read the printed list. Store, list and window are created in that
 * order and destroyed in reverse, since each is built on the one before. The init slot gives a run
 * fresh folders, but stored settings last for the whole class. Results from workers or folder
 * watching are awaited with QTRY macros; immediate ones are compared directly.
 */
#include "ClockText.h"
#include "DictationFixture.h"
#include "DictationList.h"
#include "DictationPrint.h"
#include "DictationSettings.h"
#include "DictationWatch.h"
#include "FolderSource.h"
#include "SettingsAccess.h"
#include "StateFile.h"
#include "StateStore.h"
#include "VVTools.h"
#include "frmDictationList.h"
#include "support/StoredSettings.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>
#include <sys/mount.h>

using namespace DictationFixture;

// Lets a QVariant carry a DictationEntry, which voxCompanion needs to take a list of them back out
// of a spied signal.
Q_DECLARE_METATYPE(DictationEntry)

class TestDictationWork : public QObject {
    Q_OBJECT

private:
    // Must stay the first member: members are initialised in the order declared, and settings_
    // takes its path from this directory. Destruction runs in reverse, so the directory outlasts
    // the settings object that lives in it.
    QTemporaryDir home_;
    const StoredSettings::OwnFile settings_{
        home_.filePath(QStringLiteral("config/Corvane Software.conf"))};
    // Both paths are set anew by init. Tests put further folders, such as done, media and other,
    // beside the inbox, so these are separate for each run too.
    QString inbox_;
    QString state_;

    // Calling this again with the same state_ stands for a restart: the new store reads what the
    // former one left on disk. Tests let the former store go first, by scope or by reset. The
    // store may not be ready on return, so callers that go around List wait for IsReady
    // themselves.
    std::unique_ptr<StateStore> Store() {
        return std::make_unique<StateStore>(std::make_unique<StateFile>(state_));
    }
    // A list of the inbox over store, with its state read, under the model tester.
    std::unique_ptr<DictationList> List(StateStore& store) {
        // Waiting without the check would run into the spy's timeout when the state was read
        // before this call, as the signal would not come a second time.
        if (!store.IsReady())
            QSignalSpy(&store, &StateStore::Ready).wait();
        // The second argument is where recorders are looked for. This folder is never created, so
        // no recorder's files join the rows; import builds its own list over a media folder for
        // that.
        auto list = std::make_unique<DictationList>(
            store, home_.filePath(QStringLiteral("no media")), LENGTH_TOOL);
        Watch(*list);
        return list;
    }
    // Stores a single text key as a batch of its own and returns whether the save worked. Where
    // several keys are set together, the tests build the batch directly.
    static bool Save(const SettingsSchema::TextKey& key, const QString& value) {
        return SettingsSchema::Batch().Set(key, value).Save();
    }
    // DictationList::Moved's paths, each (old, new).
    static QList<QStringList> Moves(const QSignalSpy& spy) {
        // The order of the signals is kept, so comparing the result with an expected list checks
        // the sequence as well as the paths.
        QList<QStringList> moves;
        for (const QList<QVariant>& signal : spy)
            moves.append({signal.at(0).toString(), signal.at(1).toString()});
        return moves;
    }

private Q_SLOTS:
    void initTestCase() {
        // Sends QStandardPaths to Qt's test locations, so that a run does not touch the settings
        // and data of the user who starts it.
        QStandardPaths::setTestModeEnabled(true);
        qRegisterMetaType<QList<DictationEntry>>();
    }

    // Qt Test calls this before each test function, and again before each data row. The folder
    // name joins function and row, for example "markDonename taken", so rows of one test do not
    // see each other's files. For a test without rows the tag is null, which fromLatin1 turns into
    // an empty string.
    void init() {
        const QString run = home_.filePath(QString::fromLatin1(QTest::currentTestFunction()) +
                                           QString::fromLatin1(QTest::currentDataTag()));
        inbox_ = run + "/inbox";
        state_ = run + "/state";
        QVERIFY(QDir().mkpath(inbox_));
        QVERIFY(Save(DictationSettings::DictationFolders, inbox_));
        // The settings file is shared by the whole class. A Done folder left over from an earlier
        // test would make MarkDone move files in tests that expect them to stay in the inbox.
        QVERIFY(SettingsSchema::Batch().Set(DictationSettings::DictationDoneFolder, QString()).Save());
    }

    // Mark Done sets the status and moves the file (a VOX file with its WAVE file) into the Done
    // folder, on the same file system at once, to another on a worker (the row moving meanwhile,
    // not to be marked again), never over a file of the same name; each file moved is announced
    // with its new path, and the kept position follows the file that plays. A Done folder too
    // full for the copy: the file stays whole where it was, and the typist is told.
    void markDone_data() {
        QTest::addColumn<bool>("otherFileSystem");
        QTest::addColumn<bool>("nameTaken");
        // Has an effect only together with otherFileSystem, as it sets the size of the file system
        // that is mounted.
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("name");
        QTest::newRow("same file system") << false << false << false << "memo.wav";
        QTest::newRow("VOX with its WAVE") << false << false << false << "memo.vox";
        QTest::newRow("another file system") << true << false << false << "memo.vox";
        QTest::newRow("name taken") << false << true << false << "memo.wav";
        QTest::newRow("another file system, full") << true << false << true << "memo.wav";
    }
    void markDone() {
        QFETCH(bool, otherFileSystem);
        QFETCH(bool, nameTaken);
        QFETCH(bool, full);
        QFETCH(QString, name);
        // Beside the inbox in the same temporary home, so a plain move is possible unless a mount
        // below covers this folder.
        const QString done = QFileInfo(inbox_).absolutePath() + "/done";
        QVERIFY(QDir().mkpath(done));
        // Mounting a tmpfs on the Done folder puts it on another file system, where a rename from
        // the inbox cannot work and the bytes have to be copied. The test process needs the right
        // to mount, or the row fails here with the system's error text. For the full case the size
        // is held to 4k, which the recording must exceed.
        if (otherFileSystem)
            QVERIFY2(mount("auralis-test", FileNames::Encode(done).constData(), "tmpfs", 0,
                           full ? "size=4k" : nullptr) == 0,
                     qPrintable(qt_error_string(errno)));
        // Declared before the store and the list, so it runs after both are destroyed, whichever
        // check ends the test early. MNT_DETACH takes the mount out of the tree even if a file on
        // it is still open, which lets the temporary home be removed.
        const auto unmount = qScopeGuard([&] {
            if (otherFileSystem)
                umount2(FileNames::Encode(done).constData(), MNT_DETACH);
        });
        QVERIFY(SettingsSchema::Batch().Set(DictationSettings::DictationDoneFolder, done).Save());
        const QString path = inbox_ + '/' + name;
        // 8000 bytes of VOX are two seconds: voxCompanion's 800 bytes read as 0.2 s, so a second
        // takes 4000 bytes. That agrees with the two-second WAVE file written beside it below.
        const QByteArray bytes =
            name.endsWith(".vox") ? QByteArray(8000, '\x21') : PcmWave::Silence(1);
        QVERIFY(WriteOld(path, bytes));
        const bool vox = name.endsWith(".vox");
        if (vox)
            QVERIFY(WriteOld(inbox_ + "/memo.wav", PcmWave::Silence(2)));
        // These 17 bytes are what the size check further down looks for, to show that the file
        // already there was not replaced.
        if (nameTaken)
            QVERIFY(WriteOld(done + '/' + name, "another recording"));

        const std::unique_ptr<StateStore> store = Store();
        const std::unique_ptr<DictationList> list = List(*store);
        // One row in the VOX case as well, although two files lie in the inbox: the converted WAVE
        // file is not listed.
        QCOMPARE(list->Model().rowCount(), 1);
        // Taken while the file is still in the inbox, because nothing can be read from that path
        // after the move. Its modification time is later compared with that of the moved file.
        const FileKey key = *FileKey::Of(path);
        // The position belongs to the file that is actually played, which for a VOX dictation is
        // its WAVE file. The mark, in contrast, is checked under the dictation's own key.
        const QString played = vox ? inbox_ + "/memo.wav" : path;
        store->KeepPosition(*FileKey::Of(played), 0.75);
        store->Flush();
        // Asked by the dictation's path: in the VOX case the position was kept under the WAVE
        // file's key and still has to show up on the VOX row.
        QTRY_COMPARE(list->Model().PositionOf(path), std::optional(0.75));
        QSignalSpy failed(list.get(), &DictationList::MoveFailed);
        QSignalSpy moves(list.get(), &DictationList::Moved);
        // The player has it loaded: it stays the loaded row while it is copied.
        list->SetLoaded(path);
        const QString error = list->MarkDone(path);
        // No event loop runs between MarkDone and these checks, so the worker's result cannot have
        // reached the list yet, however fast the copy was. That makes the in-between state certain
        // to be seen. The empty error says only that the move has begun.
        if (otherFileSystem) {
            QCOMPARE(error, QString());
            QCOMPARE(list->Model().WorkOf(path), DictationModel::Work::MovingToDone);
            QCOMPARE(list->LoadedPath(), path);
            QCOMPARE(list->Model().index(0, DictationModel::Status).data().toString(),
                     "moving to the Done folder");
            // A second request during the copy is turned down with a text and must not start
            // another copy of the same file.
            QVERIFY(list->MarkDone(path).contains("being moved"));
            // Runs the event loop until the worker's result has been handled, whether the copy
            // worked or not; the checks below tell the two apart.
            QTRY_COMPARE(list->Model().WorkOf(path), DictationModel::Work::None);
        }
        // A copy that fails after MarkDone has returned is reported through MoveFailed, with the
        // message first and the dictation's path second. The message must name the Done folder.
        if (full) {
            QCOMPARE(moves.size(), 0);
            QCOMPARE(failed.size(), 1);
            QVERIFY(failed.at(0).at(0).toString().contains(done));
            QCOMPARE(failed.at(0).at(1).toString(), path);
            QFile kept(path);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), bytes);
            // Hidden files are listed too, so a partly written copy left under a hidden name would
            // also fail the test.
            QCOMPARE(QDir(done).entryList(QDir::Hidden | QDir::Files), QStringList());
            // The status does not depend on the move: the dictation stays done, and stays loaded,
            // though its file could not leave the inbox.
            QCOMPARE(list->Model().StateOf(path), DictationModel::State::Done);
            QCOMPARE(list->LoadedPath(), path);
            return;
        }
        QCOMPARE(failed.size(), 0);
        // On the same file system the outcome is known before MarkDone returns, so the error comes
        // back from the call itself and MoveFailed stays silent.
        if (nameTaken) {
            QCOMPARE(moves.size(), 0);
            QVERIFY(error.contains(done));
            QVERIFY(QFile::exists(path));
            QCOMPARE(QFile(done + '/' + name).size(), qint64(17));
            // The mark is still found under the key taken earlier, since the file has neither
            // moved nor changed.
            QVERIFY(store->State().MarkOf(key).done);
            QCOMPARE(list->Model().StateOf(path), DictationModel::State::Done);
            return;
        }
        QCOMPARE(error, QString());
        QVERIFY(!QFile::exists(path));
        QFile moved(done + '/' + name);
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), bytes);
        // The time has to survive the copy as well as the plain move, so that the recording keeps
        // its age in the Done folder.
        QCOMPARE(QFileInfo(moved).lastModified().toMSecsSinceEpoch(), key.modifiedMs);
        if (vox)
            QVERIFY(QFile::exists(done + "/memo.wav"));
        // Counts hidden files as well, so nothing but the dictation, and the WAVE file of a VOX,
        // may remain in the Done folder.
        QVERIFY(QDir(done).entryList(QDir::Hidden | QDir::Files).size() == (vox ? 2 : 1));
        QVERIFY(store->State().MarkOf(*FileKey::Of(moved.fileName())).done);
        // The dictation is announced first and its WAVE file second. The second signal matters
        // because the WAVE file is the one a player has open.
        QList<QStringList> expected{{path, done + '/' + name}};
        if (vox)
            expected.append({played, done + "/memo.wav"});
        QCOMPARE(Moves(moves), expected);
        // Looks under the new key of the file that plays: done/memo.wav in the VOX cases and the
        // moved recording itself otherwise.
        QCOMPARE(store->State().PositionOf(*FileKey::Of(done + '/' + QFileInfo(played).fileName())),
                 std::optional(0.75));
        // The Done folder is not watched, so the row leaves the list instead of changing its path,
        // and with it the loaded path becomes empty.
        QTRY_COMPARE(list->Model().rowCount(), 0);
        QCOMPARE(list->LoadedPath(), QString());
    }

    // Import copies a recorder's dictation into the first watched folder, whole and with its
    // time; again, it finds the copy; another file of the name there is kept and the copy
    // numbered; the recorder keeps its file.
    void import() {
        const QString media = QFileInfo(inbox_).absolutePath() + "/media";
        QVERIFY(QDir().mkpath(media + "/REC/VOICE"));
        const QString recorded = media + "/REC/VOICE/memo.wav";
        QVERIFY(WriteOld(recorded, PcmWave::Silence(1)));
        // Has the recording's name but twice its length, so the later size check can tell whether
        // this file was overwritten by the import.
        QVERIFY(WriteOld(inbox_ + "/memo.wav", PcmWave::Silence(2)));
        const std::unique_ptr<StateStore> store = Store();
        if (!store->IsReady())
            QSignalSpy(store.get(), &StateStore::Ready).wait();
        // Built here instead of through List, because this list needs a media folder that really
        // holds a recorder's files.
        DictationList list(*store, media, LENGTH_TOOL);
        Watch(list);
        QVERIFY(list.Model().EntryOf(recorded).has_value());
        QVERIFY(list.Model().EntryOf(recorded)->fromRecorder);
        // A file still on the recorder is not offered as the next dictation; it has to be imported
        // first. Having no next dictation at all would also pass.
        QVERIFY(!list.NextDictation() || *list.NextDictation() != recorded);
        QSignalSpy failed(&list, &DictationList::ImportFailed);
        // The first pass makes the copy and the second has to recognise it. If it did not, a
        // further numbered file would turn up in the folder listing below.
        for (int again = 0; again < 2; ++again) {
            QCOMPARE(list.Import(recorded), QString());
            QCOMPARE(list.Model().WorkOf(recorded), DictationModel::Work::Importing);
            // The search compares the path role but starts at the Status column, and match returns
            // indexes in the column it starts from. So data() on the result gives the status text
            // as the window shows it.
            const QModelIndexList row =
                list.Model().match(list.Model().index(0, DictationModel::Status),
                                   DictationModel::PathRole, recorded, 1, Qt::MatchExactly);
            QCOMPARE(row.size(), 1);
            QCOMPARE(row.front().data().toString(), "being imported");
            QVERIFY(list.Import(recorded).contains("being imported"));
            QTRY_COMPARE(list.Model().WorkOf(recorded), DictationModel::Work::None);
        }
        QCOMPARE(failed.size(), 0);
        // QDir sorts by name, and a space comes before a full stop, so "memo (2).wav" stands ahead
        // of "memo.wav".
        QCOMPARE(QDir(inbox_).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"memo (2).wav", "memo.wav"}));
        QFile copy(inbox_ + "/memo (2).wav");
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), PcmWave::Silence(1));
        QCOMPARE(QFileInfo(copy).lastModified(), QFileInfo(recorded).lastModified());
        QCOMPARE(QFile(inbox_ + "/memo.wav").size(), PcmWave::Silence(2).size());
        QVERIFY(QFile::exists(recorded));
        QVERIFY(list.Model().EntryOf(inbox_ + "/memo (2).wav").has_value());
        // A file that is not on a recorder is refused at once with a text, so a dictation in the
        // inbox cannot be imported into its own folder.
        QVERIFY(!list.Import(inbox_ + "/memo.wav").isEmpty());

        // The first watched folder gone: the window hears why, the recorder keeps its file.
        QVERIFY(QDir(inbox_).removeRecursively());
        // The call still returns no error, because the missing folder only comes to light after
        // the import has begun. The reason arrives by ImportFailed, with the message first and the
        // recorder's path second.
        QCOMPARE(list.Import(recorded), QString());
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(failed.at(0).at(0).toString().contains(inbox_));
        QCOMPARE(failed.at(0).at(1).toString(), recorded);
        // The row must not stay marked as importing after a failure, since a row in that state
        // refuses a further import.
        QCOMPARE(list.Model().WorkOf(recorded), DictationModel::Work::None);
        QVERIFY(QFile::exists(recorded));
    }

    // A move to another file system that finishes while the list goes keeps its mark: the done
    // mark follows the file into the Done folder, in the store and on disk.
    void moveFinishingAtTeardown() {
        const QString done = QFileInfo(inbox_).absolutePath() + "/done";
        QVERIFY(QDir().mkpath(done));
        // Another file system is needed so that the copy is still a worker's task when MarkDone
        // returns; a plain move would be finished by then.
        QVERIFY2(mount("auralis-test", FileNames::Encode(done).constData(), "tmpfs", 0, nullptr) ==
                     0,
                 qPrintable(qt_error_string(errno)));
        const auto unmount =
            qScopeGuard([&] { umount2(FileNames::Encode(done).constData(), MNT_DETACH); });
        QVERIFY(SettingsSchema::Batch().Set(DictationSettings::DictationDoneFolder, done).Save());
        const QString path = inbox_ + "/memo.wav";
        QVERIFY(WriteOld(path, PcmWave::Silence(1)));
        const FileKey key = *FileKey::Of(path);
        std::unique_ptr<StateStore> store = Store();
        std::unique_ptr<DictationList> list = List(*store);
        QCOMPARE(list->MarkDone(path), QString());
        // The list goes without the event loop having run since MarkDone, so the worker's result
        // cannot have arrived in the usual way. The list's teardown therefore has to see the move
        // through and pass the mark to the store, which outlives it.
        list.reset();
        const std::optional<FileKey> moved = FileKey::Of(done + "/memo.wav");
        QVERIFY(moved);
        QVERIFY(store->State().MarkOf(*moved).done);
        // The mark is moved and not duplicated: the key of the file's old place must no longer
        // count as done.
        QVERIFY(!store->State().MarkOf(key).done);
        // Reset first and then assign. A direct assignment would open the new store while the old
        // one still existed, before its state was sure to be on disk.
        store.reset();
        store = Store();
        QTRY_VERIFY(store->IsReady());
        QVERIFY(store->State().MarkOf(*moved).done);
    }

    // Priority, note and done survive a restart beside the resume positions; a state file of
    // before the list (no marks) loads, and its positions give the progress.
    // A length reads in the list as the player's own clock shows it (a 9.7 s file is 0:09 in
    // both, not 0:10 beside 0:09).
    void lengthsReadAsThePlayerShowsThem() {
        // Rounding would lift 9.7, 59.99 and 3599.5 to the next second, and the last two into the
        // next minute and hour as well. The test compares the list's text with the clock's and so
        // fixes agreement between them, not a particular format.
        for (const double seconds : {0.4, 9.7, 59.99, 3599.5})
            QCOMPARE(DictationModel::LengthText(seconds), ClockText::Of(seconds));
    }

    // The inner scope is the first run of the program. Its list and store are gone at the closing
    // brace, so what the second pair reports must have come from the state folder.
    void stateSurvivesRestart() {
        QVERIFY(WriteOld(inbox_ + "/a.wav", PcmWave::Silence(10)));
        QVERIFY(WriteOld(inbox_ + "/b.wav", PcmWave::Silence(4)));
        const FileKey a = *FileKey::Of(inbox_ + "/a.wav");
        QVERIFY(QDir().mkpath(state_));
        // Size and time are taken from the real file, because a position applies to one particular
        // recording and not just to a path. There is no entry for marks, as in a state file
        // written before they existed.
        QVERIFY(WriteBytes(state_ + "/state.json",
                           QStringLiteral(R"({"version": 1, "recent": [], "positions": [
                               {"path": "%1", "size": %2, "modified": %3, "position": 2.5}]})")
                               .arg(a.path)
                               .arg(a.size)
                               .arg(a.modifiedMs)
                               .toUtf8()));
        {
            const std::unique_ptr<StateStore> store = Store();
            const std::unique_ptr<DictationList> list = List(*store);
            DictationModel& model = list->Model();
            // Any progress makes the state Started, and that is known as soon as the state is
            // read. The percentage has to wait until the file's length has been found: 2.5 of 10
            // seconds is 25.
            QCOMPARE(model.StateOf(inbox_ + "/a.wav"), DictationModel::State::Started);
            QTRY_COMPARE(model.PercentOf(inbox_ + "/a.wav"), 25);
            list->SetUrgent(inbox_ + "/b.wav", true);
            list->SetNote(inbox_ + "/b.wav", "call the author\nfirst");
            QCOMPARE(list->MarkDone(inbox_ + "/a.wav"), QString());
        }
        const std::unique_ptr<StateStore> store = Store();
        const std::unique_ptr<DictationList> list = List(*store);
        const DictationMark b = list->Model().MarkOf(inbox_ + "/b.wav");
        QVERIFY(b.urgent);
        // The line break typed into the note has become a space, which keeps the note on one line.
        QCOMPARE(b.note, QStringLiteral("call the author first"));
        QCOMPARE(list->Model().StateOf(inbox_ + "/a.wav"), DictationModel::State::Done);
        // Done counts as 100 percent, although the kept position is still 2.5 of 10 seconds.
        QCOMPARE(list->Model().PercentOf(inbox_ + "/a.wav"), 100);
        QCOMPARE(list->Filter().Paths(), QStringList{inbox_ + "/b.wav"});
    }

    // The next dictation: the first not done in the window's order, past the loaded one.
    void nextDictation() {
        // The last argument is the file's age, so the larger number is the older recording:
        // older.wav at 400 comes before old.wav at 300.
        QVERIFY(WriteOld(inbox_ + "/old.wav", PcmWave::Silence(1), 300));
        QVERIFY(WriteOld(inbox_ + "/older.wav", PcmWave::Silence(1), 400));
        QVERIFY(WriteOld(inbox_ + "/urgent.wav", PcmWave::Silence(1), 100));
        QVERIFY(WriteOld(inbox_ + "/fifo.txt", ""));
        // A named pipe with a recording's name. Opening one for reading normally blocks until
        // something writes to it, so the list must not treat it as audio, and it must not be
        // offered as the next dictation.
        QVERIFY(MakeFifo(inbox_ + "/pipe.wav"));
        const std::unique_ptr<StateStore> store = Store();
        const std::unique_ptr<DictationList> list = List(*store);
        list->SetUrgent(inbox_ + "/urgent.wav", true);
        QCOMPARE(list->NextDictation(), inbox_ + "/urgent.wav");
        list->SetLoaded(inbox_ + "/urgent.wav");
        QCOMPARE(list->LoadedPath(), inbox_ + "/urgent.wav");
        // Loading a dictation is enough to make it Started, with no position kept yet.
        QCOMPARE(list->Model().StateOf(inbox_ + "/urgent.wav"), DictationModel::State::Started);
        QCOMPARE(list->NextDictation(), inbox_ + "/older.wav");
        QCOMPARE(list->MarkDone(inbox_ + "/older.wav"), QString());
        QCOMPARE(list->NextDictation(), inbox_ + "/old.wav");
        // With urgent.wav loaded and older.wav done, old.wav is the only candidate left. It has to
        // be found even though the window's rows are now narrowed to the done ones, so the search
        // must not depend on the status shown.
        list->Filter().SetShow(DictationFilter::Show::Done);
        list->Filter().sort(DictationModel::Name, Qt::DescendingOrder);
        QCOMPARE(list->NextDictation(), inbox_ + "/old.wav");
        // With nothing loaded there is nothing to step past, so urgent.wav is offered again: a
        // started dictation still counts as waiting.
        list->SetLoaded(QString());
        QCOMPARE(list->NextDictation(), inbox_ + "/urgent.wav");
    }

    // --list on a fixed folder: every dictation, urgent first then the oldest.
    void printList() {
        QVERIFY(WriteOld(inbox_ + "/a.wav", PcmWave::Silence(10), 500));
        QVERIFY(WriteOld(inbox_ + "/b.vox", QByteArray(6000, '\x10'), 400));
        // The converted companion of b.vox; it must not get a line of its own in the output.
        QVERIFY(WriteOld(inbox_ + "/b.wav", PcmWave::Silence(1.5), 400));
        // The tab in the name would split the tab-separated line, so it has to come out as a
        // backslash and a t.
        QVERIFY(WriteOld(inbox_ + "/c\tx.wav", PcmWave::Silence(2), 300));
        QVERIFY(WriteOld(inbox_ + "/d.m4a", "not read here", 200));
        QVERIFY(MakeFifo(inbox_ + "/e.wav"));
        {
            // The positions and marks are written through a store that is gone before PrintList
            // runs, since PrintList is given the state folder and not a store.
            const std::unique_ptr<StateStore> store = Store();
            QTRY_VERIFY(store->IsReady());
            // 3.35 of 10 seconds prints as 33 percent, without a fraction.
            store->KeepPosition(*FileKey::Of(inbox_ + "/a.wav"), 3.35);
            // The first three fields of a mark are done, urgent and note, so b.vox is done here
            // and the next file is urgent with the note "x".
            store->KeepMark(*FileKey::Of(inbox_ + "/b.vox"), {true, false, {}, {}});
            store->KeepMark(*FileKey::Of(inbox_ + "/c\tx.wav"), {false, true, "x", {}});
        }
        // Another typist's claim and mark on the share: d.m4a is done for everyone; a mark made
        // on an earlier recording of a.wav's name is not a.wav's.
        ClaimStore other(QStringLiteral("Ann\tLee"));
        // The name contains a tab on purpose: it is printed in the last column of a.wav's line and
        // has to be escaped like a file name.
        QCOMPARE(other.Acquire(inbox_ + "/a.wav").outcome, ClaimStore::Outcome::Claimed);
        const QFileInfo d(inbox_ + "/d.m4a");
        // The last two fields are the size and time of the recording that was marked. They agree
        // with d.m4a as it is now, so the mark holds and the file prints as done.
        QCOMPARE(SharedMarks::Write(d.filePath(), {true,
                                                   false,
                                                   {},
                                                   QStringLiteral("Ann"),
                                                   d.size(),
                                                   d.lastModified().toMSecsSinceEpoch()}),
                 QString());
        // Size 1 and time 2 do not fit the real a.wav, so this mark is passed over and the file
        // prints as started.
        QCOMPARE(
            SharedMarks::Write(inbox_ + "/a.wav", {true, false, {}, QStringLiteral("Ann"), 1, 2}),
            QString());
        char* text = nullptr;
        size_t size = 0;
        FILE* out = open_memstream(&text, &size);
        QVERIFY(out != nullptr);
        const int status = DictationPrint::PrintList(out, stderr, state_, LENGTH_TOOL);
        // The stream has to be closed before text and size are read, because open_memstream brings
        // them up to date only on a flush or close. The buffer then belongs to the caller and is
        // released with free.
        std::fclose(out);
        const QString printed = QString::fromUtf8(text, qsizetype(size));
        std::free(text);
        QCOMPARE(status, 0);
        // The columns are path, length, percent, status, priority and the name of whoever holds a
        // claim. An unknown length is left empty, but a done file still shows 100. The unreadable
        // pipe has neither length nor percent and comes last.
        const QString expected = QStringLiteral("%1/c\\tx.wav\t2.0\t0\tnew\turgent\t\n"
                                                "%1/a.wav\t10.0\t33\tstarted\tnormal\tAnn\\tLee\n"
                                                "%1/b.vox\t1.5\t100\tdone\tnormal\t\n"
                                                "%1/d.m4a\t\t100\tdone\tnormal\t\n"
                                                "%1/e.wav\t\t\tunreadable\tnormal\t\n")
                                     .arg(inbox_);
        // Compared line by line, so that a failure names the first line that differs instead of
        // showing two long texts.
        QCOMPARE(printed.split(QLatin1Char(10)), expected.split(QLatin1Char(10)));
    }

    // A VOX file's converted WAVE file beside it, whatever the letter case of the VOX ending, is
    // no dictation of its own: not in the list, not in --list, not when it arrives later.
    void voxCompanion_data() {
        QTest::addColumn<QString>("vox");
        QTest::newRow("lower case") << "memo.vox";
        QTest::newRow("mixed case") << "Memo.Vox";
        QTest::newRow("upper case") << "MEMO.VOX";
    }
    void voxCompanion() {
        QFETCH(QString, vox);
        const QString voxPath = inbox_ + '/' + vox;
        const QString wave = VVTools::WaveNameFor(voxPath);
        QVERIFY(WriteOld(voxPath, QByteArray(800, '\x21')));
        // Half as long as the VOX file on purpose: 800 bytes of VOX are 0.2 s, so the 0.2 in the
        // printed line below shows that the length was taken from the VOX file.
        QVERIFY(WriteOld(wave, PcmWave::Silence(0.1)));
        {
            const std::unique_ptr<StateStore> store = Store();
            const std::unique_ptr<DictationList> list = List(*store);
            QCOMPARE(list->Filter().Paths(), QStringList{voxPath});
        }
        char* text = nullptr;
        size_t size = 0;
        FILE* out = open_memstream(&text, &size);
        QVERIFY(out != nullptr);
        DictationPrint::PrintList(out, stderr, state_, LENGTH_TOOL);
        std::fclose(out);
        const QString printed = QString::fromUtf8(text, qsizetype(size));
        std::free(text);
        QCOMPARE(printed, voxPath + "\t0.2\t0\tnew\tnormal\t\n");

        // Takes the companion away again so that it can arrive while the folder is already being
        // watched. FolderSource is used alone here, to look at what it announces without a list in
        // between.
        QVERIFY(QFile::remove(wave));
        FolderSource source;
        QSignalSpy listed(&source, &FolderSource::Listed);
        source.SetFolders({inbox_});
        // Written with the present time, unlike the files made by WriteOld, so the source holds it
        // back as one that may still be growing.
        QVERIFY(WriteBytes(wave, PcmWave::Silence(0.1)));
        source.Rescan(inbox_);
        QCOMPARE(source.Settling(), 1);
        // Called directly, so the test need not wait for the source to check by itself whether the
        // file has stopped changing.
        source.CheckSettled();
        // The first announcement belongs to the folder as it was at the start; the second brings
        // the file that has settled.
        QCOMPARE(listed.size(), 2);
        const DictationEntry arrived = listed.at(1).at(0).value<QList<DictationEntry>>().at(0);
        QCOMPARE(arrived.path, wave);
        // The source does announce the WAVE file but flags it as converted, which leaves it to the
        // receiver to keep it out of the rows.
        QVERIFY(arrived.convertedWave);
    }

    // The window: the rows not done at first, all on request; double-click and Enter ask for
    // the file; priority and note set for the chosen row; its place and size are kept.
    void window() {
        QVERIFY(WriteOld(inbox_ + "/a.wav", PcmWave::Silence(1), 200));
        QVERIFY(WriteOld(inbox_ + "/b.wav", PcmWave::Silence(1), 100));
        const std::unique_ptr<StateStore> store = Store();
        const std::unique_ptr<DictationList> list = List(*store);
        QCOMPARE(list->MarkDone(inbox_ + "/b.wav"), QString());
        QRect kept;
        {
            frmDictationList form(*list);
            form.show();
            // The table has to be laid out on screen before visualRect gives a usable place to
            // click.
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            auto* table = form.findChild<QTableView*>(QStringLiteral("tblDictations"));
            QCOMPARE(table->model()->rowCount(), 1);
            QSignalSpy open(&form, &frmDictationList::OpenRequested);
            const QRect cell = table->visualRect(table->model()->index(0, 0));
            // The plain click must not ask for the file: the two requests counted below are the
            // double-click and the Return key.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            table->setFocus();
            table->setCurrentIndex(table->model()->index(0, 0));
            QTest::keyClick(table, Qt::Key_Return);
            QCOMPARE(open.size(), 2);
            QCOMPARE(open.at(0).at(0).toString(), inbox_ + "/a.wav");
            QCOMPARE(open.at(1).at(0).toString(), inbox_ + "/a.wav");
            auto* priority = form.findChild<QComboBox*>(QStringLiteral("cmbPriority"));
            // One step down changes the priority from normal to urgent for the current row, a.wav.
            // The note, by contrast, is typed as text and confirmed with Return.
            QTest::keyClick(priority, Qt::Key_Down);
            auto* note = form.findChild<QLineEdit*>(QStringLiteral("txtNote"));
            note->setFocus();
            QTest::keyClicks(note, "ask about the name");
            QTest::keyClick(note, Qt::Key_Return);
            const DictationMark mark = list->Model().MarkOf(inbox_ + "/a.wav");
            QVERIFY(mark.urgent);
            QCOMPARE(mark.note, QStringLiteral("ask about the name"));
            // Entry 1 shows every status, so b.wav, marked done before the window opened, joins
            // a.wav.
            form.findChild<QComboBox*>(QStringLiteral("cmbShow"))->setCurrentIndex(1);
            QCOMPARE(table->model()->rowCount(), 2);
            form.setGeometry(40, 50, 640, 420);
            kept = form.geometry();
            form.close();
        }
        // A second window over the same list must come up at the stored size. Only the size is
        // compared, because the position may be decided by the window system.
        frmDictationList again(*list);
        QCOMPARE(again.geometry().size(), kept.size());
    }
    // The window shows the list's own order (urgent first, then the oldest) and showing it
    // changes nothing: next-dictation still gives the urgent one, then the oldest.
    void orderUnchangedByShowing() {
        // The names run a, b, c, d while the expected order is c, b, d, a, so a list sorted by
        // name would not pass by accident.
        QVERIFY(WriteOld(inbox_ + "/a-newest.wav", PcmWave::Silence(1), 100));
        QVERIFY(WriteOld(inbox_ + "/b-oldest.wav", PcmWave::Silence(1), 400));
        QVERIFY(WriteOld(inbox_ + "/c-urgent.wav", PcmWave::Silence(1), 200));
        QVERIFY(WriteOld(inbox_ + "/d-old.wav", PcmWave::Silence(1), 300));
        const std::unique_ptr<StateStore> store = Store();
        const std::unique_ptr<DictationList> list = List(*store);
        list->SetUrgent(inbox_ + "/c-urgent.wav", true);
        const QStringList order{inbox_ + "/c-urgent.wav", inbox_ + "/b-oldest.wav",
                                inbox_ + "/d-old.wav", inbox_ + "/a-newest.wav"};
        QCOMPARE(list->Filter().Paths(), order);
        frmDictationList form(*list);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(list->Filter().Paths(), order);
        auto* table = form.findChild<QTableView*>(QStringLiteral("tblDictations"));
        QCOMPARE(table->model()->index(0, 0).data(DictationModel::PathRole).toString(), order[0]);
        // The header's arrow has to agree with the order in use from the start; otherwise showing
        // the table could sort the rows anew.
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), int(DictationModel::Priority));
        QCOMPARE(list->NextDictation(), order[0]);
        list->SetLoaded(order[0]);
        QCOMPARE(list->NextDictation(), order[1]);
    }

    // The sort the typist clicks and the columns' widths are there again in a new window after
    // a restart, and next-dictation follows that sort before any window is shown.
    void sortAndWidthsKept() {
        // The ages make the three orders differ: oldest first is b, c, a, by name it is a, b, c,
        // and by name descending c, b, a. So no check can pass on a sort left from a step before.
        QVERIFY(WriteOld(inbox_ + "/a.wav", PcmWave::Silence(1), 100));
        QVERIFY(WriteOld(inbox_ + "/b.wav", PcmWave::Silence(1), 300));
        QVERIFY(WriteOld(inbox_ + "/c.wav", PcmWave::Silence(1), 200));
        {
            const std::unique_ptr<StateStore> store = Store();
            const std::unique_ptr<DictationList> list = List(*store);
            frmDictationList form(*list);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QHeaderView* header =
                form.findChild<QTableView*>(QStringLiteral("tblDictations"))->horizontalHeader();
            // Ten pixels inside the section keeps the click away from the border, where the header
            // would take it as the start of a resize.
            const QPoint name(header->sectionViewportPosition(DictationModel::Name) + 10,
                              header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, name);
            QCOMPARE(list->Filter().Paths(),
                     (QStringList{inbox_ + "/a.wav", inbox_ + "/b.wav", inbox_ + "/c.wav"}));
            // A second click on the same column turns the order round, and that is the state the
            // restart has to bring back.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, name);
            header->resizeSection(DictationModel::Length, 123);
            form.close();
        }
        const QStringList byNameDescending{inbox_ + "/c.wav", inbox_ + "/b.wav", inbox_ + "/a.wav"};
        const std::unique_ptr<StateStore> store = Store();
        const std::unique_ptr<DictationList> list = List(*store);
        // Checked before the window exists, which shows that the list itself reads the stored sort
        // and not the table header.
        QCOMPARE(list->Filter().Paths(), byNameDescending);
        QCOMPARE(list->NextDictation(), byNameDescending[0]);
        frmDictationList form(*list);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* table = form.findChild<QTableView*>(QStringLiteral("tblDictations"));
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), int(DictationModel::Name));
        QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(table->columnWidth(DictationModel::Length), 123);
        QCOMPARE(list->Filter().Paths(), byNameDescending);
    }

    // Settings typed by hand: a sort or widths that are not valid count as none.
    void sortAndWidthsRead_data() {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("widths");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QList<int>>("widthsRead");
        const QList<int> eight{200, 60, 70, 60, 110, 90, 120, 80};
        QTest::newRow("kept") << "received"
                              << "descending"
                              << "200,60,70,60,110,90,120,80" << 4 << true << eight;
        // Blanks around the words and the numbers are ignored, so this row reads as well as the
        // one before it.
        QTest::newRow("blanks") << " note "
                                << " ascending"
                                << "200, 60,70,60,110,90,120, 80" << 7 << false << eight;
        // Empty settings give the fallback: column 3, ascending, and no widths.
        QTest::newRow("none") << ""
                              << ""
                              << "" << 3 << false << QList<int>();
        // Three widths where eight are needed count as none; the list is not filled up with
        // defaults.
        QTest::newRow("garbage") << "Name"
                                 << "down"
                                 << "200,60,70" << 3 << false << QList<int>();
        // A single width that is too small, the 2 at the end, discards the whole list and not just
        // its own column.
        QTest::newRow("too narrow") << "-1"
                                    << "1"
                                    << "200,60,70,60,110,90,120,2" << 3 << false << QList<int>();
        // Sort and order are judged apart: "9" names no column and falls back to 3, while the
        // valid "descending" is still used.
        QTest::newRow("not numbers") << "9"
                                     << "descending"
                                     << "a,b,c,d,e,f,g,h" << 3 << true << QList<int>();
    }
    void sortAndWidthsRead() {
        QFETCH(QString, sort);
        QFETCH(QString, order);
        QFETCH(QString, widths);
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(QList<int>, widthsRead);
        QVERIFY(SettingsSchema::Batch()
                    .Set(DictationSettings::DictationListSort, sort)
                    .Set(DictationSettings::DictationListSortOrder, order)
                    .Set(DictationSettings::DictationListColumns, widths)
                    .Save());
        QCOMPARE(DictationSettings::ListSort().column, column);
        QCOMPARE(DictationSettings::ListSort().order,
                 descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QCOMPARE(DictationSettings::ColumnWidths(), widthsRead);
        // The init slot does not reset these keys, so they are cleared here; later tests rely on
        // the default sort and widths.
        QVERIFY(Save(DictationSettings::DictationListColumns, QString()));
        QVERIFY(SettingsSchema::Batch()
                    .Set(DictationSettings::DictationListSort, QString())
                    .Set(DictationSettings::DictationListSortOrder, QString())
                    .Save());
    }

    // The name gets the room (a long name is whole at first), rows are as high as their text,
    // and Progress shows the kept position: as a percent of the length, a VOX file's from its
    // WAVE file (not from a WAVE file older than it, another recording's), and as a time where
    // the length is not known.
    void columnsShowTheirTexts() {
        const QString name = "30-Okafor-2026-12-17-discharge-summary.wav";
        QVERIFY(WriteOld(inbox_ + '/' + name, PcmWave::Silence(10)));
        // Two VOX pairs with their ages swapped. The WAVE file of memo is newer than its VOX file
        // and counts as its conversion; that of stale is older and does not.
        QVERIFY(WriteOld(inbox_ + "/memo.vox", QByteArray(8000, '\x21'), 500));
        QVERIFY(WriteOld(inbox_ + "/memo.wav", PcmWave::Silence(2), 100));
        QVERIFY(WriteOld(inbox_ + "/stale.vox", QByteArray(8000, '\x21'), 100));
        QVERIFY(WriteOld(inbox_ + "/stale.wav", PcmWave::Silence(2), 500));
        QVERIFY(WriteOld(inbox_ + "/phone.m4a", "no length to read"));
        const std::unique_ptr<StateStore> store = Store();
        QTRY_VERIFY(store->IsReady());
        store->KeepPosition(*FileKey::Of(inbox_ + '/' + name), 2.5);
        // The same second is kept for both WAVE files. For memo that is 1 of 2 seconds, so 50 %,
        // while stale stays at 0 % and New.
        for (const char* played : {"/memo.wav", "/stale.wav"})
            store->KeepPosition(*FileKey::Of(inbox_ + played), 1);
        store->KeepPosition(*FileKey::Of(inbox_ + "/phone.m4a"), 65);
        const std::unique_ptr<DictationList> list = List(*store);
        DictationModel& model = list->Model();
        // Reads the Progress text by path, whatever row the file is in. A missing row gives "not
        // listed", so that a failed comparison says what was wrong.
        const auto progress = [&model](const QString& path) {
            const QModelIndexList found =
                model.match(model.index(0, DictationModel::Progress), DictationModel::PathRole,
                            path, 1, Qt::MatchExactly);
            return found.isEmpty() ? QString("not listed") : found.front().data().toString();
        };
        QTRY_COMPARE(progress(inbox_ + '/' + name), "25 %");
        QTRY_COMPARE(progress(inbox_ + "/memo.vox"), "50 %");
        // Waits until the length is known, so the 0 % checked next is worked out from it and is
        // not just a value shown while the length was being read.
        QTRY_VERIFY(model.LengthOf(inbox_ + "/stale.vox").has_value());
        QCOMPARE(progress(inbox_ + "/stale.vox"), "0 %");
        QCOMPARE(model.StateOf(inbox_ + "/stale.vox"), DictationModel::State::New);
        QCOMPARE(progress(inbox_ + "/phone.m4a"), ClockText::Of(65));

        frmDictationList form(*list);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* table = form.findChild<QTableView*>(QStringLiteral("tblDictations"));
        QVERIFY(table->fontMetrics().horizontalAdvance(name) < table->columnWidth(0));
        // The Note column is left out of the comparison; the columns between it and the name must
        // all be narrower than the name.
        for (int column = 1; column < DictationModel::Note; ++column)
            QVERIFY(table->columnWidth(0) > table->columnWidth(column));
        // The cast is needed because QTableView declares sizeHintForRow protected, while it is
        // public in QAbstractItemView. The call is virtual, so the table's own version still runs.
        for (int row = 0; row < table->model()->rowCount(); ++row)
            QCOMPARE(table->rowHeight(row),
                     static_cast<QAbstractItemView*>(table)->sizeHintForRow(row));
    }

    // An empty list says what to do: add a folder while there is none; with folders, that
    // nothing is waiting; with another status shown, how to see every one.
    void emptyListSaysWhatToDo() {
        // Takes away the inbox that init has set as the watched folder, so that the window starts
        // with no folder at all.
        QVERIFY(Save(DictationSettings::DictationFolders, QString()));
        QVERIFY(WriteOld(inbox_ + "/a.wav", PcmWave::Silence(1)));
        const std::unique_ptr<StateStore> store = Store();
        const std::unique_ptr<DictationList> list = List(*store);
        frmDictationList form(*list);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* empty = form.findChild<QLabel*>(QStringLiteral("lblEmpty"));
        QVERIFY(empty->isVisible());
        QVERIFY(empty->text().contains("Add Folder..."));
        QCOMPARE(list->AddFolder(inbox_), QString());
        QVERIFY(!empty->isVisible());
        QCOMPARE(list->MarkDone(inbox_ + "/a.wav"), QString());
        // The recording still exists, but it is done and the window shows what is not done, so the
        // message now speaks of nothing waiting and no longer of adding a folder.
        QTRY_VERIFY(empty->isVisible());
        QVERIFY(empty->text().contains("waiting"));
        // Entry 2 picks a status that a.wav does not have. The message then has to point to All,
        // as there is a dictation that the choice hides.
        form.findChild<QComboBox*>(QStringLiteral("cmbShow"))->setCurrentIndex(2);
        QVERIFY(empty->text().contains("All"));
        form.findChild<QComboBox*>(QStringLiteral("cmbShow"))->setCurrentIndex(1);
        QVERIFY(!empty->isVisible());
    }

    // The Done folder chosen in the window is stored and used by Mark Done; the loaded file
    // announced at its new place, the next waiting one next; None leaves done files in place.
    void doneFolderFromTheWindow() {
        const QString done = QFileInfo(inbox_).absolutePath() + "/done";
        QVERIFY(QDir().mkpath(done));
        QVERIFY(WriteOld(inbox_ + "/a.wav", PcmWave::Silence(1), 300));
        QVERIFY(WriteOld(inbox_ + "/b.wav", PcmWave::Silence(1), 200));
        QVERIFY(WriteOld(inbox_ + "/c.wav", PcmWave::Silence(1), 100));
        const std::unique_ptr<StateStore> store = Store();
        const std::unique_ptr<DictationList> list = List(*store);
        frmDictationList form(*list);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* shown = form.findChild<QLineEdit*>(QStringLiteral("txtDoneFolder"));
        QCOMPARE(shown->text(), QString());
        form.findChild<QPushButton*>(QStringLiteral("cmdDoneFolder"))->click();
        auto* chooser = form.findChild<QFileDialog*>(QStringLiteral("dlgDoneFolder"));
        // Visible right after click() has returned, so the chooser is opened without blocking; a
        // blocking one would hold the test inside the click.
        QVERIFY(chooser && chooser->isVisible());
        chooser->selectFile(done);
        // QFileDialog declares accept protected, whereas in QDialog it is a public slot. The
        // virtual call still ends in the file dialog's own version.
        static_cast<QDialog*>(chooser)->accept();
        QCOMPARE(SettingsSchema::Read(DictationSettings::DictationDoneFolder), done);
        QCOMPARE(shown->text(), done);

        QSignalSpy moves(list.get(), &DictationList::Moved);
        list->SetLoaded(inbox_ + "/a.wav");
        QCOMPARE(list->MarkDone(list->LoadedPath()), QString());
        QCOMPARE(Moves(moves), (QList<QStringList>{{inbox_ + "/a.wav", done + "/a.wav"}}));
        QVERIFY(QFile::exists(done + "/a.wav"));
        // The loaded file has left the list, so the search has nothing to step past and gives
        // b.wav, the older of the two still waiting.
        QCOMPARE(list->NextDictation(), inbox_ + "/b.wav");

        auto* none = form.findChild<QPushButton*>(QStringLiteral("cmdNoDoneFolder"));
        none->click();
        QCOMPARE(DictationSettings::DoneFolder(), QString());
        QCOMPARE(shown->text(), QString());
        QVERIFY(!none->isEnabled());
        QCOMPARE(list->MarkDone(inbox_ + "/b.wav"), QString());
        QVERIFY(QFile::exists(inbox_ + "/b.wav"));
        // Still the one move from before: b.wav was marked done without a move being announced.
        QCOMPARE(moves.size(), 1);
        // A relative path is refused with a text and nothing is stored, so the setting stays
        // empty.
        QVERIFY(!list->SetDoneFolder("relative/done").isEmpty());
        QCOMPARE(DictationSettings::DoneFolder(), QString());
    }

    // The model and the rows shown hold together (Watch) while files arrive, change, are
    // renamed, marked, moved to the Done folder and go, while the status shown and the sort
    // change, and when the watched folder vanishes.
    void modelsHoldTogether() {
        QVERIFY(WriteOld(inbox_ + "/a.wav", PcmWave::Silence(1), 300));
        QVERIFY(WriteOld(inbox_ + "/b.vox", QByteArray(800, '\x21'), 200));
        const std::unique_ptr<StateStore> store = Store();
        const std::unique_ptr<DictationList> list = List(*store);
        frmDictationList form(*list);
        form.show();
        QVERIFY(WriteOld(inbox_ + "/c.wav", PcmWave::Silence(2), 100));
        QVERIFY(WriteOld(inbox_ + "/b.wav", PcmWave::Silence(1), 100));
        // Four files but three rows, as b.wav has arrived as the companion of b.vox.
        QTRY_COMPARE(list->Model().rowCount(), 3);
        QTRY_VERIFY(list->Model().LengthOf(inbox_ + "/c.wav").has_value());
        list->SetLoaded(inbox_ + "/c.wav");
        list->SetUrgent(inbox_ + "/a.wav", true);
        list->SetNote(inbox_ + "/b.vox", "call back");
        QCOMPARE(list->SetSort(DictationModel::Length, Qt::DescendingOrder), QString());
        QCOMPARE(list->MarkDone(inbox_ + "/a.wav"), QString());
        // The rows shown leave out the done a.wav, while the model keeps it; that is why the count
        // is 3 once every status is shown.
        QCOMPARE(list->Filter().rowCount(), 2);
        list->Filter().SetShow(DictationFilter::Show::All);
        QCOMPARE(list->Filter().rowCount(), 3);
        list->Filter().SetShow(DictationFilter::Show::Started);
        QCOMPARE(list->Filter().Paths(), QStringList{inbox_ + "/c.wav"});

        QVERIFY(QFile::rename(inbox_ + "/c.wav", inbox_ + "/e.wav"));
        QTRY_VERIFY(list->Model().EntryOf(inbox_ + "/e.wav").has_value());
        QCOMPARE(list->Model().rowCount(), 3);
        // The renamed file counts as New: c.wav was Started only through being loaded, and that
        // did not pass to the new name.
        list->Filter().SetShow(DictationFilter::Show::New);
        QCOMPARE(list->SetSort(DictationModel::Name, Qt::AscendingOrder), QString());
        QCOMPARE(list->Filter().Paths(), (QStringList{inbox_ + "/b.vox", inbox_ + "/e.wav"}));

        const QString done = QFileInfo(inbox_).absolutePath() + "/done";
        QVERIFY(QDir().mkpath(done));
        QCOMPARE(list->SetDoneFolder(done), QString());
        QCOMPARE(list->MarkDone(inbox_ + "/b.vox"), QString());
        QTRY_COMPARE(list->Filter().Paths(), QStringList{inbox_ + "/e.wav"});
        list->Filter().SetShow(DictationFilter::Show::Done);
        // It was marked done before a Done folder was set, so it stayed in the inbox. Choosing the
        // folder later does not move it.
        QCOMPARE(list->Filter().Paths(), QStringList{inbox_ + "/a.wav"});

        QVERIFY(QFile::remove(inbox_ + "/a.wav"));
        QTRY_COMPARE(list->Model().rowCount(), 1);
        QVERIFY(QDir(inbox_).removeRecursively());
        QTRY_COMPARE(list->Model().rowCount(), 0);
        QCOMPARE(list->Filter().rowCount(), 0);
    }

    // Remove Folder removes the folder chosen; with none chosen (the list merely focused), none.
    void removeFolder() {
        const QString other = QFileInfo(inbox_).absolutePath() + "/other";
        QVERIFY(QDir().mkpath(other));
        // Folders are stored in one text setting, separated by line breaks.
        QVERIFY(Save(DictationSettings::DictationFolders, inbox_ + '\n' + other));
        const std::unique_ptr<StateStore> store = Store();
        const std::unique_ptr<DictationList> list = List(*store);
        frmDictationList form(*list);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* folders = form.findChild<QListWidget*>(QStringLiteral("lstFolders"));
        auto* remove = form.findChild<QPushButton*>(QStringLiteral("cmdRemoveFolder"));
        // A list widget may make an item current when it gets the focus. That must not count as a
        // choice, or the first folder would be removed here.
        folders->setFocus();
        remove->click();
        QCOMPARE(list->WatchedFolders(), (QStringList{inbox_, other}));
        QTest::mouseClick(folders->viewport(), Qt::LeftButton, {},
                          folders->visualItemRect(folders->item(1)).center());
        remove->click();
        QCOMPARE(list->WatchedFolders(), QStringList{inbox_});
        // Checked in the settings too, so that the folder does not come back at the next start.
        QCOMPARE(DictationSettings::Folders(), QStringList{inbox_});
    }
};

// Supplies main with a QApplication, which the windows need, and runs the private slots in the
// order they are declared. The moc file is included after it because the Q_OBJECT class is defined
// in a source file and not in a header.
QTEST_MAIN(TestDictationWork)
#include "test_DictationWork.moc"
