/*
 * Checks what is kept between sessions: the rule for where playback resumes, the state in memory
 * with its JSON form, and the state file on disk with its lock. A change travels as a StateChanges
 * to Update(), which gives back a state, or an error and no state; reading again then shows what
 * reached the disk. Damaged content is set aside and replaced, while a file that may still be good
 * is left as it is and reported. Every test works in a temporary folder of its own.
 */
#include "ResumeRules.h"
#include "StateFile.h"
#include "support/WithoutFileOverrides.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The defaults describe one recording, so a test can vary the size or the time alone.
FileKey Key(const QString& path, qint64 size = 1000, qint64 modifiedMs = 1700000000123) {
    return {path, size, modifiedMs};
}

// A file that cannot be opened gives the same empty array as an empty one.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failing check in here returns only from this helper; the test is marked as failed but carries
// on. The data is flushed and the file closed when it goes out of scope.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Carries this one change and not a whole state, so Update() can apply it on top of what another
// program stored in the meantime.
StateChanges Keep(const FileKey& key, double position) {
    StateChanges changes;
    changes.KeepPosition(key, position);
    return changes;
}

StateChanges Recent(const QString& name) {
    StateChanges changes;
    changes.AddRecent(name);
    return changes;
}

} // namespace

class TestResumeStore : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    // Only the temporary folder itself exists at first. Update() has to create the levels below
    // it, unless a test makes them to plant a file.
    QString Folder() const { return dir_->filePath("state/Corvane Software/Auralis2000"); }

private Q_SLOTS:
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder from the
    // disk.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    // The recording is 600 s long, and -1 stands for no resuming.
    void resumeAt_data() {
        QTest::addColumn<double>("kept");
        QTest::addColumn<double>("backstep");
        QTest::addColumn<double>("at");
        QTest::newRow("inside") << 100.0 << 0.0 << 100.0;
        QTest::newRow("a backstep earlier") << 100.0 << 1.5 << 98.5;
        // 6 - 8 is below zero and becomes 0. It still resumes because the kept 6, not the result,
        // is held against the 5 s limit.
        QTest::newRow("backstep past the start") << 6.0 << 8.0 << 0.0;
        // The limit itself still resumes: 5.0 does and 4.9 does not. At the end it is the same, as
        // 595 leaves exactly 5 s and 595.1 only 4.9.
        QTest::newRow("5 s from the start") << 5.0 << 0.0 << 5.0;
        QTest::newRow("near the start") << 4.9 << 0.0 << -1.0;
        QTest::newRow("5 s from the end") << 595.0 << 0.0 << 595.0;
        QTest::newRow("near the end") << 595.1 << 0.0 << -1.0;
        QTest::newRow("past the end") << 900.0 << 0.0 << -1.0;
    }
    void resumeAt() {
        QFETCH(double, kept);
        QFETCH(double, backstep);
        QFETCH(double, at);
        const std::optional<double> found = ResumeRules::ResumeAt(kept, 600, backstep);
        // -1 cannot be mistaken for a position, as a backstep past the start gives 0.
        QCOMPARE(found.value_or(-1), at);
    }

    // A position is kept for exactly the recording: another size or time is another file.
    void keptForTheSameFileOnly() {
        StateFile file(Folder());
        QVERIFY(file.Update(Keep(Key("/d/a.wav"), 42.5)).state);
        // Read through a new StateFile, so the state comes from the disk and not from what the
        // first object may remember.
        const SessionState state = *StateFile(Folder()).Read().state;
        QCOMPARE(state.PositionOf(Key("/d/a.wav")), 42.5);
        QCOMPARE(state.PositionOf(Key("/d/a.wav", 1001)), std::nullopt);
        // One millisecond later is already another file, so the time must not be rounded to
        // seconds on its way through the JSON.
        QCOMPARE(state.PositionOf(Key("/d/a.wav", 1000, 1700000000124)), std::nullopt);
        QCOMPARE(state.PositionOf(Key("/d/b.wav")), std::nullopt);

        // A new recording under the name replaces the old one's entry.
        QVERIFY(file.Update(Keep(Key("/d/a.wav", 5), 7)).state);
        QCOMPARE(file.Read().state->PositionOf(Key("/d/a.wav")), std::nullopt);
        QCOMPARE(file.Read().state->PositionOf(Key("/d/a.wav", 5)), 7.0);
    }

    void oldestDroppedBeyond200() {
        SessionState state;
        for (int i = 0; i < 200; ++i)
            state.KeepPosition(Key(QStringLiteral("/d/%1.wav").arg(i)), i);
        // Keeping 0.wav again makes it the newest without adding an entry. The 201st, new.wav,
        // therefore pushes out 1.wav, now the oldest, and 2.wav stays.
        state.KeepPosition(Key("/d/0.wav"), 10);
        state.KeepPosition(Key("/d/new.wav"), 1);
        const std::optional<SessionState> read = SessionState::FromJson(state.ToJson());
        QVERIFY(read);
        QCOMPARE(read->PositionOf(Key("/d/0.wav")), 10.0);
        QCOMPARE(read->PositionOf(Key("/d/1.wav")), std::nullopt);
        QCOMPARE(read->PositionOf(Key("/d/2.wav")), 2.0);
        QCOMPARE(read->PositionOf(Key("/d/new.wav")), 1.0);
    }

    void recentNewestFirstAndAtMost8() {
        SessionState state;
        // Nine names leave 9 down to 2. Adding 5 again moves it to the front, removing 8 leaves
        // seven, and of the two names added below the second pushes out 2.
        for (int i = 1; i <= 9; ++i)
            state.AddRecent(QStringLiteral("/d/%1.wav").arg(i));
        state.AddRecent("/d/5.wav");
        state.RemoveRecent("/d/8.wav");
        // Names of any bytes, and web addresses, come back as they were.
        const QString latin1 = QString::fromUtf8("/d/M") + QChar(0xdce4) + "r & 50%.wav";
        // 0xdce4 is half of a surrogate pair on its own, which has no UTF-8 form. Written as plain
        // text it would become a replacement character, and the name would no longer lead to its
        // file.
        state.AddRecent(latin1);
        state.AddRecent("https://u:p@host/x.vox?a=1#f");
        const std::optional<SessionState> read = SessionState::FromJson(state.ToJson());
        QVERIFY(read);
        QCOMPARE(read->Recent(),
                 (QStringList{"https://u:p@host/x.vox?a=1#f", latin1, "/d/5.wav", "/d/9.wav",
                              "/d/7.wav", "/d/6.wav", "/d/4.wav", "/d/3.wav"}));
    }

    // Whatever lies under the name: nothing is resumed, the next change sets it aside and writes a
    // good file.
    // A dictation's flags come back in the order of their positions, notes on one line; a flag
    // that names no position (hand-edited, another program's) is left out, the rest kept.
    void flagsKeptWithTheMark() {
        SessionState state;
        const FileKey key = Key(QStringLiteral("/d/memo.wav"));
        // Given out of order: 12 has to come back before 75.5, the line break as a space, and the
        // flag at NaN not at all, as JSON has no such number.
        state.KeepMark(key, {false, false, {}, {{75.5, QStringLiteral("name?")},
                                                {12, QStringLiteral("two\nlines")},
                                                {qQNaN(), {}}}});
        QByteArray bytes = state.ToJson();
        const std::optional<SessionState> read = SessionState::FromJson(bytes);
        QVERIFY(read);
        const QList<DictationFlag> expected{{12, QStringLiteral("two lines")},
                                            {75.5, QStringLiteral("name?")}};
        QCOMPARE(read->MarkOf(key).flags, expected);
        // Edits the stored text so that one position is a string. Only that flag is lost; the one
        // at 12 remains.
        bytes.replace("75.5", "\"late\"");
        QCOMPARE(SessionState::FromJson(bytes)->MarkOf(key).flags,
                 QList<DictationFlag>{expected.first()});
    }

    void badFileIsSetAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        // The length is given because the text starts with a zero byte, at which a plain C string
        // would end.
        QTest::newRow("garbage") << QByteArray("\x00\xff garbage", 10);
        QTest::newRow("cut short")
            << QByteArray("{\"version\": 1, \"positions\": [{\"path\": \"/d");
        // An older version counts as bad and is set aside, unlike a newer one, which is left in
        // place.
        QTest::newRow("an older version")
            << QByteArray("{\"version\": 0, \"positions\": [], \"recent\": []}");
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        QTest::newRow("empty") << QByteArray();
        // One byte past the limit. The size alone decides, before or without any parsing of the
        // blanks.
        QTest::newRow("too large") << QByteArray(StateFile::MaxBytes + 1, ' ');
    }
    void badFileIsSetAside() {
        QFETCH(QByteArray, bytes);
        StateFile file(Folder());
        QVERIFY(QDir().mkpath(Folder()));
        Write(file.Path(), bytes);
        // Reading a bad file is no error; it gives an empty state, as if nothing had been kept
        // yet.
        QVERIFY(file.Read().state->Recent().isEmpty());
        QVERIFY(file.Update(Recent("/d/a.wav")).state);
        QCOMPARE(Bytes(file.Path() + ".bad"), bytes);
        QCOMPARE(file.Read().state->Recent(), QStringList{"/d/a.wav"});
    }

    // Each bad file is kept under a name of its own, whatever stands in the way.
    void everyBadFileIsKept() {
        StateFile file(Folder());
        // Also creates the state folder. A file cannot be renamed over a folder, so the bad files
        // have to go to the next free names, .bad.2 and then .bad.3.
        QVERIFY(QDir().mkpath(file.Path() + ".bad"));
        for (const QByteArray& bytes : {QByteArray("first"), QByteArray("second")}) {
            Write(file.Path(), bytes);
            const StateStorage::Result result =
                file.Update(Recent("/d/" + QString::fromLatin1(bytes) + ".wav"));
            QVERIFY2(result.state, qPrintable(result.error));
        }
        QVERIFY(QFileInfo(file.Path() + ".bad").isDir());
        QCOMPARE(Bytes(file.Path() + ".bad.2"), "first");
        QCOMPARE(Bytes(file.Path() + ".bad.3"), "second");
        // first.wav is gone because the state that held it was overwritten with the second bad
        // file.
        QCOMPARE(file.Read().state->Recent(), QStringList{"/d/second.wav"});
    }

    // A file that may be a good state the program cannot see, or one a newer program wrote, is
    // neither replaced nor set aside, and the reason names it.
    void unreadableFileIsLeftAlone_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a newer version") << "newer";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a symbolic link to itself") << "loop";
        QTest::newRow("no permission") << "unreadable";
    }
    void unreadableFileIsLeftAlone() {
        QFETCH(QString, kind);
        StateFile file(Folder());
        QVERIFY(QDir().mkpath(Folder()));
        // Well-formed apart from its version, so a reader that skipped the version check would
        // accept it and later write it back in the old form.
        const QByteArray newer = "{\"version\": 2, \"positions\": [], \"recent\": [\"/d/n.wav\"]}";
        if (kind == "newer") {
            Write(file.Path(), newer);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(file.Path()));
        } else if (kind == "fifo") {
            // Opening a FIFO for reading normally blocks until someone writes to it, so Read() has
            // to notice the kind of file or it would hang here.
            QCOMPARE(mkfifo(QFile::encodeName(file.Path()).constData(), 0600), 0);
        } else if (kind == "loop") {
            // QFileInfo::exists() follows links and says false for this one, so a check by
            // existence would take the file for missing and write a new one.
            QVERIFY(QFile::link(file.Path(), file.Path()));
        } else {
            Write(file.Path(), newer);
            QVERIFY(QFile::setPermissions(file.Path(), {}));
        }
        std::optional<WithoutFileOverrides> asTheTypist;
        // Root may read a file whatever its permissions. The check after this confirms that the
        // override is really off, without which the case would prove nothing.
        if (kind == "unreadable") {
            asTheTypist.emplace();
            QVERIFY2(!QFile(file.Path()).open(QIODevice::ReadOnly), "permissions are obeyed");
        }
        const StateStorage::Result read = file.Read();
        QVERIFY(!read.state);
        QVERIFY2(read.error.contains(file.Path()), qPrintable(read.error));
        const StateStorage::Result update = file.Update(Recent("/d/a.wav"));
        QVERIFY(!update.state);
        // The same reason from both calls: a state that cannot be read is not updated either.
        QCOMPARE(update.error, read.error);
        QVERIFY(!QFileInfo::exists(file.Path() + ".bad"));
        // Ends the restricted rights before the file is compared and its permissions are put back.
        asTheTypist.reset();
        if (kind == "newer")
            QCOMPARE(Bytes(file.Path()), newer);
        QFile::setPermissions(file.Path(), QFile::ReadOwner | QFile::WriteOwner);
    }

    // A symbolic link under the lock's name is never followed: nothing is created where it
    // leads, and no state is written past it.
    void lockIsNeverFollowed() {
        StateFile file(Folder());
        QVERIFY(QDir().mkpath(Folder()));
        const QString target = dir_->filePath("elsewhere");
        // The target does not exist, so opening the lock with O_CREAT and following the link would
        // create it.
        QVERIFY(QFile::link(target, file.Path() + ".lock"));
        const StateStorage::Result result = file.Update(Recent("/d/a.wav"));
        QVERIFY(!result.state);
        QVERIFY2(result.error.contains(".lock"), qPrintable(result.error));
        QVERIFY(!QFileInfo::exists(target));
        // Without the lock no state is written, not even a first one.
        QVERIFY(!QFileInfo::exists(file.Path()));
    }

    // Names no file has (a damaged or hand-edited file) are not read; the others are.
    void overlongNamesAreLeftOut_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("one past the limit") << int(SessionState::MaxNameLength) + 1;
        QTest::newRow("480,000 characters") << 480000;
    }
    void overlongNamesAreLeftOut() {
        QFETCH(int, length);
        // "/d/" takes three characters, so the whole name is exactly length long.
        const QString overlong = "/d/" + QString(length - 3, 'x');
        const QString longest = "/d/" + QString(SessionState::MaxNameLength - 3, 'y');
        SessionState state;
        state.AddRecent("/d/a.wav");
        state.KeepPosition(Key(longest), 9);
        state.AddRecent(longest);
        state.KeepPosition(Key(overlong), 8);
        QByteArray bytes = state.ToJson();
        // Put into the text by hand because AddRecent() ignores such a name, as the last lines
        // show.
        const QByteArray inserted = "\"recent\": [\"" + overlong.toLatin1() + "\", ";
        bytes.replace("\"recent\": [", inserted);
        const std::optional<SessionState> read = SessionState::FromJson(bytes);
        QVERIFY(read);
        // The longest allowed name stays, so the limit is inclusive and dropping a neighbour does
        // not harm it.
        QCOMPARE(read->Recent(), (QStringList{longest, "/d/a.wav"}));
        QCOMPARE(read->PositionOf(Key(longest)), 9.0);
        QCOMPARE(read->PositionOf(Key(overlong)), std::nullopt);
        state.AddRecent(overlong);
        QCOMPARE(state.Recent().first(), longest);
    }

    void unwritableFolderFails() {
        QVERIFY(QDir().mkpath(dir_->filePath("locked")));
        // Readable and searchable but not writable, so the state folder cannot be created inside.
        QFile::setPermissions(dir_->filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
        StateFile file(dir_->filePath("locked/state"));
        {
            // Lives only in this block, so the full rights are back before the permissions are
            // restored below.
            const WithoutFileOverrides asTheTypist;
            const StateStorage::Result result = file.Update(Recent("/d/a.wav"));
            QVERIFY(!result.state);
            QVERIFY(!result.error.isEmpty());
            // A state file that does not exist reads as an empty state, not as an error.
            QVERIFY(file.Read().state->Recent().isEmpty());
        }
        QFile::setPermissions(dir_->filePath("locked"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Two programs changing the file in turn each keep every change of the other; while one
    // holds the lock, the other writes nothing.
    void twoWritersLoseNothing() {
        StateFile first(Folder());
        StateFile second(Folder(), 0);
        QVERIFY(first.Update(Keep(Key("/a/1"), 1)).state);
        {
            // Plays the other program. There is no O_CREAT, as the lock file stays behind after
            // the first Update(). flock() belongs to the opened file, so this lock shuts out
            // second although both are in one process.
            const int held =
                open(QFile::encodeName(first.Path() + ".lock").constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(held >= 0);
            QCOMPARE(flock(held, LOCK_EX | LOCK_NB), 0);
            const StateStorage::Result refused = second.Update(Keep(Key("/b/1"), 1));
            // Releases the lock. It comes before the checks because a failing one returns from the
            // test and would leave the descriptor open.
            close(held);
            QVERIFY(!refused.state);
            QVERIFY2(refused.error.contains(".lock"), qPrintable(refused.error));
        }
        QVERIFY(second.Update(Keep(Key("/b/1"), 1)).state);
        // first last saw the file before /b/1 was stored. It has to read the file again before
        // writing, or that entry would be lost.
        QVERIFY(first.Update(Keep(Key("/a/2"), 2)).state);
        QVERIFY(second.Update(Keep(Key("/b/2"), 2)).state);
        const SessionState state = *StateFile(Folder()).Read().state;
        // The expected position is the last digit of the name, so /b/2 has to be at 2.
        for (const QString& path : QStringList{"/a/1", "/a/2", "/b/1", "/b/2"})
            QCOMPARE(state.PositionOf(Key(path)), double(path.back().digitValue()));
    }
};

QTEST_GUILESS_MAIN(TestResumeStore)
#include "test_ResumeStore.moc"
