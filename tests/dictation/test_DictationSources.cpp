/*
 * Runs the sources behind the dictation list on real files, processes and mounts, and hears their
 * answers through signal spies. FolderSource is driven directly with files that grow, move and
 * vanish, while RecorderSource passes what it finds on through a FolderSource of its own. Lengths
 * are tested twice over: LengthReader alone with small shell scripts as its tool, and a whole
 * DictationList with the tool at LENGTH_TOOL. Plain comparisons follow calls that answer before
 * they return; the QTRY forms run the event loop for what arrives later. The tests share one
 * temporary home and settings file but work in separate folders.
 */
#include "DictationFixture.h"
#include "DictationList.h"
#include "DictationSettings.h"
#include "DictationWatch.h"
#include "FolderSource.h"
#include "LengthReader.h"
#include "LengthTool.h"
#include "RecorderSource.h"
#include "SettingsAccess.h"
#include "StateFile.h"
#include "StateStore.h"
#include "WithoutFileOverrides.h"
#include "support/StoredSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>
#include <sys/mount.h>

using namespace DictationFixture;

// Lets a QVariant hold an entry; the spies keep signal arguments as QVariants.
Q_DECLARE_METATYPE(DictationEntry)

namespace {

// The paths a spy on Listed or Unlisted heard of, in order.
QStringList Paths(const QList<QList<QVariant>>& spy) {
    QStringList paths;
    for (const QList<QVariant>& call : spy) {
        // Unlisted carries a single path and Listed a list of entries, so the argument's type
        // tells the two apart. One Listed call with three entries adds three paths, which is why
        // the spy's size counts calls and not files.
        if (call.at(0).typeId() == QMetaType::QString)
            paths << call.at(0).toString();
        else
            for (const DictationEntry& entry : call.at(0).value<QList<DictationEntry>>())
                paths << entry.path;
    }
    return paths;
}

// The spy must have heard a call with at least one entry: at() checks no bounds in a release
// build. The tests compare Paths() first.
DictationEntry First(const QList<QList<QVariant>>& spy) {
    return spy.at(0).at(0).value<QList<DictationEntry>>().at(0);
}

// An executable shell script of these lines.
bool WriteScript(const QString& path, const QByteArray& lines) {
    // WriteBytes creates the file without an execute bit, so the permissions are set after it, and
    // only if the write succeeded.
    return WriteBytes(path, "#!/bin/sh\n" + lines) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The processes of a process group that have not ended (zombies waiting for their parent have).
int LiveProcessesInGroup(qint64 group) {
    int live = 0;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        // A process may end between the listing and this open, and then counts as ended.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state parent group ...: the name may hold anything but ends at the last ')'.
        const QByteArray text = stat.readAll();
        // For "812 (sleep) S 811 810 ..." the text after ") " splits into "S", "811", "810":
        // state, parent and group are fields 0, 1 and 2.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toLongLong() == group && fields[0] != "Z")
            ++live;
    }
    return live;
}

} // namespace

class TestDictationSources : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home_;
    // Declared after home_ because its path is made from it: members are initialised in the order
    // of declaration, and destroyed in reverse, so the directory outlives this.
    const StoredSettings::OwnFile settings_{
        home_.filePath(QStringLiteral("config/Corvane Software.conf"))};

    QString Folder(const QString& name) {
        const QString path = home_.filePath(name);
        QDir().mkpath(path);
        return path;
    }

private Q_SLOTS:
    void initTestCase() {
        // Runs once before the tests, and turns the standard paths away from the user's own data.
        QStandardPaths::setTestModeEnabled(true);
        qRegisterMetaType<QList<DictationEntry>>();
    }

    // Files already there list at once; a new one only once it has stopped growing; removed and
    // renamed files follow the folder.
    void folderFollowsItsFiles() {
        const QString folder = Folder(QStringLiteral("watched"));
        // WriteOld dates the file an hour back, so it counts as settled and needs no check before
        // it lists.
        QVERIFY(WriteOld(folder + "/old.wav", PcmWave::Silence(1)));
        QVERIFY(WriteOld(folder + "/notes.txt", "not a dictation"));
        FolderSource source;
        // The spies come before SetFolders, which lists the settled files during the call itself.
        QSignalSpy listed(&source, &FolderSource::Listed);
        QSignalSpy unlisted(&source, &FolderSource::Unlisted);
        source.SetFolders({folder});
        QCOMPARE(Paths(listed), QStringList{folder + "/old.wav"});

        listed.clear();
        QVERIFY(WriteBytes(folder + "/new.wav", PcmWave::Silence(0.5)));
        // The folder's change is heard through the event loop, so this waits until the file is
        // noticed at its first size.
        QTRY_COMPARE(source.Settling(), 1);
        QVERIFY(WriteBytes(folder + "/new.wav", PcmWave::Silence(1.5)));
        // The first check finds a size other than the one noticed and waits on; the second finds
        // it unchanged and lists the file.
        source.CheckSettled();
        QCOMPARE(listed.size(), 0);
        source.CheckSettled();
        QCOMPARE(Paths(listed), QStringList{folder + "/new.wav"});
        // The entry has the size of the finished file, not the one it was first noticed with.
        QCOMPARE(First(listed).size, PcmWave::Silence(1.5).size());

        QVERIFY(QFile::remove(folder + "/old.wav"));
        QTRY_COMPARE(Paths(unlisted), QStringList{folder + "/old.wav"});
        listed.clear();
        // A rename is heard as one file gone and another come; the new name has to settle like any
        // new file.
        QVERIFY(QFile::rename(folder + "/new.wav", folder + "/renamed.wav"));
        QTRY_COMPARE(unlisted.size(), 2);
        QCOMPARE(unlisted.at(1).at(0).toString(), folder + "/new.wav");
        QTRY_COMPARE(source.Settling(), 1);
        source.CheckSettled();
        QCOMPARE(Paths(listed), QStringList{folder + "/renamed.wav"});
    }

    // What is named like a dictation but is no readable file is listed as unreadable and never
    // opened; names that are not UTF-8 list and read.
    void oddFiles_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("length");
        QTest::newRow("WAVE") << QByteArray("memo.wav") << false << true << 1.5;
        // The length follows from the size alone: 12000 bytes make 3.0 s, so 4000 bytes count as
        // one second.
        QTest::newRow("VOX from its size") << QByteArray("memo.vox") << false << true << 3.0;
        // The bytes e9 and ff do not form valid UTF-8 here, so the name survives only if it
        // decodes and encodes back unchanged.
        QTest::newRow("not UTF-8") << QByteArray("\xe9t\xe9 \xff.wav") << false << true << 1.5;
        // Opening a FIFO to read blocks until something writes to it, and nothing here does.
        QTest::newRow("FIFO") << QByteArray("pipe.wav") << true << false << 0.0;
    }
    void oddFiles() {
        QFETCH(QByteArray, name);
        QFETCH(bool, fifo);
        QFETCH(bool, readable);
        QFETCH(double, length);
        // A folder for each row, named after its tag, keeps the model at the one file the row
        // makes.
        const QString folder = Folder(QString::fromLatin1(QTest::currentDataTag()));
        const QString path = folder + '/' + FileNames::Decode(name);
        if (fifo)
            QVERIFY(MakeFifo(path));
        else
            QVERIFY(WriteOld(path, name.endsWith(".vox") ? QByteArray(12000, '\x11')
                                                         : PcmWave::Silence(length)));
        // Saved before the list is built, since the list is handed no dictation folder and takes
        // it from the settings.
        QVERIFY(SettingsSchema::Batch().Set(DictationSettings::DictationFolders, folder).Save());
        StateStore store(std::make_unique<StateFile>(home_.filePath(QStringLiteral("state"))));
        DictationList list(store, home_.filePath(QStringLiteral("no media")), LENGTH_TOOL);
        Watch(list);
        DictationModel& model = list.Model();
        QCOMPARE(model.rowCount(), 1);
        // Compared as bytes, the form the file system knows, so that a character lost in decoding
        // would show.
        QCOMPARE(FileNames::Encode(model.EntryOf(path)->path),
                 FileNames::Encode(folder) + '/' + name);
        QCOMPARE(model.StateOf(path),
                 readable ? DictationModel::State::New : DictationModel::State::Unreadable);
        if (readable) {
            // The state is known at once, but the length is measured apart from the listing and
            // has to be waited for.
            QTRY_VERIFY(model.LengthOf(path).has_value());
            QCOMPARE(*model.LengthOf(path), length);
        } else {
            // An unreadable file is not even queued for measuring.
            QCOMPARE(list.Lengths().Pending(), 0);
        }
    }

    // What only FFmpeg reads is measured by the peaks tool in a process of its own, the files of
    // a folder in one run: sound in an MP4 container and a Matroska video with sound list their
    // lengths; a cut-off file and bytes of no format list none, and the list goes on.
    void lengthsThroughTool() {
        const QString folder = Folder("through tool");
        const QStringList sound{"-f", "lavfi", "-i", "sine=frequency=440:duration=3.5"};
        const QStringList picture{"-f", "lavfi", "-i", "testsrc=duration=2:size=64x48:rate=10"};
        // With -shortest the video ends with its 2 s picture, not its 3.5 s sound, so 2.0 is the
        // length expected below.
        const QList<std::pair<QString, QStringList>> made{
            {"memo.m4a", sound + QStringList{"-c:a", "aac"}},
            {"memo.mkv",
             picture + sound + QStringList{"-shortest", "-c:v", "mpeg4", "-c:a", "aac"}},
            {"cut.m4a", sound + QStringList{"-c:a", "aac"}}};
        for (const auto& [name, arguments] : made) {
            QProcess ffmpeg;
            ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y"} + arguments +
                                       QStringList{folder + '/' + name});
            QVERIFY(ffmpeg.waitForFinished(60000));
            QCOMPARE(ffmpeg.exitCode(), 0);
            // A file just written would still be settling when the list is built, and the row
            // count would fall short.
            Age(folder + '/' + name, 3600);
        }
        QFile whole(folder + "/cut.m4a");
        QVERIFY(whole.open(QIODevice::ReadOnly));
        // The half is read into memory before WriteOld is called and empties the file. FFmpeg by
        // default writes an MP4's index at the end, so the first half lacks it.
        QVERIFY(WriteOld(folder + "/cut.m4a", whole.read(whole.size() / 2)));
        QVERIFY(WriteOld(folder + "/noise.wma", QByteArray(5000, '\x5a')));
        QVERIFY(SettingsSchema::Batch().Set(DictationSettings::DictationFolders, folder).Save());
        StateStore store(std::make_unique<StateFile>(home_.filePath(QStringLiteral("state"))));
        DictationList list(store, home_.filePath(QStringLiteral("no media")), LENGTH_TOOL);
        Watch(list);
        QCOMPARE(list.Model().rowCount(), 4);
        // Pending falls to 0 for files that yield no length too. The wait is twice the tool's own
        // time limit, so a single run that reaches the limit does not end it.
        QTRY_COMPARE_WITH_TIMEOUT(list.Lengths().Pending(), 0, LengthTool::TimeoutMs * 2);
        const DictationModel& model = list.Model();
        for (const auto& [name, length] :
             QList<std::pair<QString, double>>{{"memo.m4a", 3.5}, {"memo.mkv", 2.0}}) {
            const std::optional<double> listed = model.LengthOf(folder + '/' + name);
            // Encoded sound comes in whole frames, so the length is only close to the one asked
            // for.
            QVERIFY2(listed && std::abs(*listed - length) < 0.1, qPrintable(name));
        }
        for (const QString& name : QStringList{"cut.m4a", "noise.wma"}) {
            QVERIFY2(!model.LengthOf(folder + '/' + name), qPrintable(name));
            // A missing length does not make a file unreadable: it can still be chosen for typing.
            QCOMPARE(model.StateOf(folder + '/' + name), DictationModel::State::New);
        }
        // A run answers with one result for each file it was given, and with nothing at all when
        // the tool cannot be started.
        QCOMPARE(LengthTool(LENGTH_TOOL).Run({folder + "/memo.m4a"})->size(), 1);
        QVERIFY(!LengthTool(folder + "/no such tool").Run({folder + "/memo.m4a"}));
    }

    // A file that crashes the tool costs only its own length: the run of all is tried one file
    // a run, and the others' lengths come.
    void lengthToolCrashes() {
        const QString folder = Folder("tool that fails");
        const QString tool = folder + "/tool";
        // The script drops the two arguments before the file names. It looks through all names
        // before it prints, so a run that includes crash.wav dies without a line, while any other
        // prints 2.500 once a file.
        QVERIFY(WriteScript(tool,
                            "shift 2\n"
                            "for name; do case $name in */crash.wav) kill -SEGV $$;; esac; done\n"
                            "for name; do echo 2.500; done\n"));
        LengthReader reader(tool);
        QSignalSpy known(&reader, &LengthReader::Known);
        const QStringList names{"a.wav", "crash.wav", "b.mp3"};
        // These files do not exist: the script looks only at names, and the size and time merely
        // have to be the same again when Cached is asked.
        for (const QString& name : names)
            reader.Request({folder + '/' + name, 1000, 1});
        // Known is emitted for the crashing file as well, so three requests give three signals.
        QTRY_COMPARE(known.size(), 3);
        for (const QString& name : names) {
            const std::optional<double> length = reader.Cached({folder + '/' + name, 1000, 1});
            QVERIFY2(name == "crash.wav" ? !length : length == 2.5, qPrintable(name));
        }
    }

    // A tool that stalls never holds up the list's end: the reader, destroyed while the tool
    // runs, stops it with every process it started, at once.
    void lengthToolStalls() {
        const QString folder = Folder("stalling tool");
        const QString tool = folder + "/tool";
        // The shell writes its own process id beside the script, then waits on a child, so there
        // are two processes to stop.
        QVERIFY(WriteScript(tool, "echo $$ > \"$0.pid\"\nsleep 60\n"));
        auto reader = std::make_unique<LengthReader>(tool);
        reader->Request({folder + "/a.wav", 1000, 1});
        // The shell creates the file before it writes to it, so its existence alone would not mean
        // the id is there.
        QTRY_VERIFY(QFile(tool + ".pid").size() > 0);
        QFile pidFile(tool + ".pid");
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const qint64 group = pidFile.readAll().trimmed().toLongLong();
        // The shell's id serves as the group's because the tool is started as leader of a group of
        // its own. Waiting for two makes sure sleep has begun before the reader goes.
        QTRY_COMPARE(LiveProcessesInGroup(group), 2);
        QElapsedTimer clock;
        clock.start();
        reader.reset();
        // Far below the script's 60 s, so a reader that waited for the tool to finish would fail
        // here.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QTRY_COMPARE(LiveProcessesInGroup(group), 0);
    }

    // A folder that cannot be read, or vanishes, is reported and its files unlisted; once it
    // can be read again, they come back.
    void folderProblems() {
        const QString folder = Folder(QStringLiteral("troubled"));
        QVERIFY(WriteOld(folder + "/a.wav", PcmWave::Silence(1)));
        FolderSource source;
        QSignalSpy problems(&source, &FolderSource::FolderProblem);
        QSignalSpy unlisted(&source, &FolderSource::Unlisted);
        QSignalSpy listed(&source, &FolderSource::Listed);
        source.SetFolders({folder});
        QCOMPARE(listed.size(), 1);
        {
            // Root may read a folder whatever its permission bits say, and the rescan below would
            // then find no problem.
            WithoutFileOverrides asTheTypist;
            // With only the write bit, the folder can be neither listed nor entered.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::WriteOwner));
            source.Rescan(folder);
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
        }
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.at(0).at(1).toString().contains(folder));
        QCOMPARE(Paths(unlisted), QStringList{folder + "/a.wav"});
        // The check also tries a troubled folder again. An empty text reports the problem as over,
        // and a.wav, long settled, lists in the same call.
        source.CheckSettled();
        QCOMPARE(problems.size(), 2);
        QCOMPARE(problems.at(1).at(1).toString(), QString());
        QCOMPARE(listed.size(), 2);

        QVERIFY(QDir(folder).removeRecursively());
        QTRY_COMPARE(problems.size(), 3);
        QCOMPARE(unlisted.size(), 2);
    }

    // 10,000 files list, each once.
    void manyFiles() {
        const QString folder = Folder(QStringLiteral("many"));
        const QByteArray wave = PcmWave::Silence(0.01);
        for (int i = 0; i < 10000; ++i)
            QVERIFY(WriteOld(folder + QStringLiteral("/%1.wav").arg(i), wave));
        FolderSource source;
        QSignalSpy listed(&source, &FolderSource::Listed);
        source.SetFolders({folder});
        // The count alone would miss one file listed twice in place of another; as a set, the
        // paths must still number 10,000.
        QCOMPARE(Paths(listed).size(), 10000);
        const QStringList paths = Paths(listed);
        QCOMPARE(QSet<QString>(paths.begin(), paths.end()).size(), 10000);
    }

    // A recorder's dictation folders (named in any letter case) list as recorder entries when
    // its volume appears in the media folder or is mounted on a mount point there; other
    // folders do not.
    void recorderVolumes() {
        const QString media = Folder(QStringLiteral("media"));
        // Both folders lie in one temporary directory, so the rename below moves a filled volume
        // into place in a single step.
        const QString staging = Folder(QStringLiteral("staging"));
        QVERIFY(QDir().mkpath(staging + "/REC1/Dict"));
        QVERIFY(QDir().mkpath(staging + "/REC1/MUSIC"));
        QVERIFY(WriteOld(staging + "/REC1/Dict/a.wav", PcmWave::Silence(1)));
        // Must stay out because of its folder: MUSIC is not among the names the source is given.
        QVERIFY(WriteOld(staging + "/REC1/MUSIC/song.mp3", "x"));
        RecorderSource recorders(media, {QStringLiteral("DICT"), QStringLiteral("VOICE")});
        QSignalSpy listed(&recorders.Files(), &FolderSource::Listed);
        // Looks once while the media folder is empty, so REC1 can only be found as a later change.
        recorders.Rescan();
        QVERIFY(QFile::rename(staging + "/REC1", media + "/REC1"));
        QTRY_COMPARE(Paths(listed), QStringList{media + "/REC1/Dict/a.wav"});
        QVERIFY(First(listed).fromRecorder);

        QVERIFY(QDir().mkpath(staging + "/REC2/VOICE"));
        QVERIFY(WriteOld(staging + "/REC2/VOICE/b.wav", PcmWave::Silence(1)));
        QVERIFY(QDir().mkpath(media + "/REC2"));
        // Lets the event loop run once, so the empty mount point can be noticed before anything is
        // mounted on it.
        QTest::qWait(0);
        // The bind mount shows the staging folder at the mount point, as a recorder mounted there
        // would appear. It needs the right to mount, and the test fails without it.
        QVERIFY2(mount(FileNames::Encode(staging + "/REC2").constData(),
                       FileNames::Encode(media + "/REC2").constData(), nullptr, MS_BIND,
                       nullptr) == 0,
                 qPrintable(qt_error_string(errno)));
        // Runs on every way out, a failed check included. MNT_DETACH takes the mount off even
        // while something still uses it, before the temporary home is removed.
        const auto unmount = qScopeGuard(
            [&] { umount2(FileNames::Encode(media + "/REC2").constData(), MNT_DETACH); });
        QTRY_COMPARE(listed.size(), 2);
        QCOMPARE(Paths(listed).at(1), media + "/REC2/VOICE/b.wav");
    }
};

QTEST_MAIN(TestDictationSources)
#include "test_DictationSources.moc"
