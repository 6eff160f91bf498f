#include "DictationSettings.h"
#include "PcmWave.h"
#include "PlayerSettings.h"
#include "PoolShare.h"
#include "SettingsAccess.h"
#include "StateFile.h"
#include "WaveformSettings.h"
#include "dictation/DictationFixture.h"
#include "support/StoredSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <vector>

// A typing pool of real programs (offscreen, no sound device) on the loopback share: each
// typist's program has a home of its own (settings, state, cache, instance socket) and a mount of
// its own (its own machine), and is driven as the typist's desktop drives it, by
// `Auralis2000 --command`, and read by `Auralis2000 --list`. What a program has loaded is read
// from its state file (the newest recent name, written on every load); who holds which claim
// from the claim files on the server. sshfs keeps names and attributes for up to 20 s (its
// default cache); a check of what another machine changed waits that long.
namespace {

constexpr int WaitMs = 30000;
// A --list through a mount whose cached names are old.
constexpr int ShareWaitMs = 45000;
// How long one next-dictation is given to load before it is asked again.
constexpr int LoadTryMs = 5000;

// One typist's machine: the program, its home and its mount of the share.
struct Typist {
    QString name;
    QString mount;
    QTemporaryDir home;
    QProcess program;
    QString said;

    // What the program has said on its standard error so far.
    QString Said() {
        said += QString::fromLocal8Bit(program.readAllStandardError());
        return said;
    }

    QString Folder(const char* xdg) const { return home.filePath(QString::fromLatin1(xdg)); }
    QProcessEnvironment Environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(display));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const char* xdg :
             {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            environment.insert(QString::fromLatin1(xdg), Folder(xdg));
        return environment;
    }
    // The newest of the recent names in the program's state file: what it loaded last.
    QString Loaded() const {
        const StateFile::Result read =
            StateFile(Folder("XDG_STATE_HOME") + QStringLiteral("/Corvane Software/Auralis2000"))
                .Read();
        return read.state && !read.state->Recent().isEmpty() ? read.state->Recent().front()
                                                             : QString();
    }
    QString Socket() const {
        return Folder("XDG_RUNTIME_DIR") + QStringLiteral("/Auralis2000.instance");
    }
};

// A command of the program run in a typist's home, started now and waited for later, so that
// several typists' commands go off at the same moment.
class Run {
public:
    Run(const Typist& typist, const QStringList& arguments) {
        process_.setProcessEnvironment(typist.Environment());
        process_.start(QStringLiteral(PROGRAM), arguments);
    }
    // The exit code; -1 when the program did not end normally in time.
    int Wait() {
        return process_.waitForFinished(WaitMs) && process_.exitStatus() == QProcess::NormalExit
                   ? process_.exitCode()
                   : -1;
    }
    QByteArray Output() { return process_.readAllStandardOutput(); }
    QString Errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

private:
    QProcess process_;
};

// One line of --list: the path and its fields.
struct Row {
    QString status;
    QString claimant;
};
struct Listing {
    int exitCode = -1;
    QHash<QString, Row> rows;
    QString errors;
};

Listing List(const Typist& typist) {
    Run run(typist, {QStringLiteral("--list")});
    Listing listing;
    listing.exitCode = run.Wait();
    for (const QByteArray& line : run.Output().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 6)
            listing.rows.insert(QString::fromUtf8(fields[0]),
                                {QString::fromUtf8(fields[3]), QString::fromUtf8(fields[5])});
    }
    listing.errors = run.Errors();
    return listing;
}

// Runs the command in every typist's program at once; the exit codes in the typists' order.
QList<int> AtOnce(const std::vector<Typist*>& typists, const QString& command) {
    std::vector<std::unique_ptr<Run>> runs;
    for (const Typist* typist : typists)
        runs.push_back(std::make_unique<Run>(*typist, QStringList{QStringLiteral("--command"), command}));
    QList<int> codes;
    for (const std::unique_ptr<Run>& run : runs)
        codes.append(run->Wait());
    return codes;
}

// Runs the command in the typist's program until it is done: true once it was. A program refuses
// the dictation list's commands until it has listed its folders.
bool Command(const Typist& typist, const QString& command) {
    return QTest::qWaitFor(
        [&] { return Run(typist, {QStringLiteral("--command"), command}).Wait() == 0; }, WaitMs);
}

} // namespace

class PoolProgramsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LoopbackShare> share_;
    QString readOnly_;
    std::vector<std::unique_ptr<Typist>> typists_;

    // This test's (and data row's) folder of the share, on the server and as a mount has it.
    static QString Queue() { return PoolShare::Name(QString()); }
    QString OnServer(const QString& part) const {
        return share_->Export() + u'/' + Queue() + u'/' + part;
    }

    // count old, short dictations in the queue's inbox, oldest first by name.
    QStringList Dictations(int count) const {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("memo-%1.wav").arg(i, 3, 10, QLatin1Char('0'));
            if (!QDir().mkpath(OnServer(QStringLiteral("inbox"))) ||
                !DictationFixture::WriteOld(OnServer(QStringLiteral("inbox/") + name),
                                            PcmWave::Silence(0.5), 3600 + count - i))
                return {};
            names.append(name);
        }
        return names;
    }

    // The typist's program on mount, watching the queue's inbox (and moving what is done to its
    // done folder, when withDone), running once it listens for commands.
    Typist& Start(const QString& name, const QString& mount, bool withDone) {
        typists_.push_back(std::make_unique<Typist>());
        Typist& typist = *typists_.back();
        typist.name = name;
        typist.mount = mount;
        for (const char* xdg :
             {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            QDir().mkpath(typist.Folder(xdg));
            QFile::setPermissions(typist.Folder(xdg),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        {
            const StoredSettings::OwnFile settings(typist.Folder("XDG_CONFIG_HOME") +
                                                   QStringLiteral("/Corvane Software.conf"));
            const QString queue = mount + u'/' + Queue();
            const bool saved = SettingsSchema::Batch()
                .Set(DictationSettings::DictationFolders, queue + QStringLiteral("/inbox"))
                .Set(DictationSettings::DictationDoneFolder,
                     withDone ? queue + QStringLiteral("/done") : QString())
                .Set(DictationSettings::TypistName, name)
                .Set(PlayerSettings::AudioOutput, QStringLiteral("null"))
                .Set(WaveformSettings::ShowWaveform, false)
                .Save();
            if (!saved)
                QTest::qFail("The program's settings cannot be written.", __FILE__, __LINE__);
        }
        if (withDone)
            QDir().mkpath(OnServer(QStringLiteral("done")));
        typist.program.setProcessEnvironment(typist.Environment());
        typist.program.start(QStringLiteral(PROGRAM), QStringList());
        return typist;
    }
    bool Listening(const Typist& typist) const { return QFileInfo::exists(typist.Socket()); }

    // Who the claim file of the inbox's dictation on the server names; empty for none.
    QString ClaimantOnServer(const QString& name) const {
        QFile claim(OnServer(QStringLiteral("inbox/.auralis2000/claims/") + name +
                             QStringLiteral(".claim")));
        if (!claim.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(claim.readAll())
            .object()
            .value(QStringLiteral("typist"))
            .toString();
    }

    // The dictations in a folder of the queue, as the server has them.
    QStringList Files(const QString& part) const {
        return QDir(OnServer(part)).entryList(QDir::Files, QDir::Name);
    }

    // Waits for every typist's program to have loaded a dictation of the inbox other than the one
    // before (in before), and checks each holds its claim and none was loaded by another.
    void Loaded(const std::vector<Typist*>& typists, QHash<QString, QString>& before,
                QHash<QString, QString>& loadedBy) {
        QSet<QString> now;
        for (const Typist* typist : typists) {
            const QString inbox = typist->mount + u'/' + Queue() + QStringLiteral("/inbox/");
            // Read once: the program may move on (mark done, move to done/) between two reads.
            QString loaded;
            const bool found = QTest::qWaitFor(
                [&] {
                    loaded = typist->Loaded();
                    return loaded.startsWith(inbox) && loaded != before.value(typist->name);
                },
                WaitMs);
            QVERIFY2(found, qPrintable(typist->name + " has loaded " + loaded));
            const QString name = loaded.mid(inbox.size());
            before.insert(typist->name, loaded);
            QVERIFY2(!loadedBy.contains(name),
                     qPrintable(name + " loaded by " + typist->name + " and " + loadedBy.value(name)));
            loadedBy.insert(name, typist->name);
            now.insert(name);
            // sshfs sends a claim's bytes after its close has returned.
            QVERIFY2(QTest::qWaitFor([&] { return !ClaimantOnServer(name).isEmpty(); }),
                     qPrintable(typist->name + " holds no claim on " + name + " on the server: " +
                                QDir(OnServer(QStringLiteral("inbox/.auralis2000/claims")))
                                    .entryList(QDir::Files)
                                    .join(u' ')));
            QCOMPARE(ClaimantOnServer(name), typist->name);
        }
        QCOMPARE(now.size(), int(typists.size()));
    }

private Q_SLOTS:
    void initTestCase() {
        if (!LoopbackShare::IsRoot())
            QSKIP("The loopback share needs root (sshd logs in as root, sshfs mounts for root).");
        share_ = std::make_unique<LoopbackShare>();
        QVERIFY2(share_->Start(4), qPrintable(share_->Problem()));
        readOnly_ = share_->AddMount(true);
        QVERIFY2(!readOnly_.isEmpty(), qPrintable(share_->Problem()));
    }
    void cleanup() {
        for (const std::unique_ptr<Typist>& typist : typists_) {
            typist->program.terminate();
            typist->program.waitForFinished(WaitMs);
            if (QTest::currentTestFailed())
                qDebug().noquote() << typist->name << "said:" << typist->Said();
        }
        typists_.clear();
    }
    void cleanupTestCase() { share_.reset(); }

    // Typists on machines of their own work through a queue together, asking for the next
    // dictation at the same moment every time: each gets one of their own and holds its claim,
    // and in the end every dictation has been typed once and moved to the done folder.
    void typistsWorkThroughAQueue_data() {
        QTest::addColumn<int>("typistCount");
        QTest::addColumn<int>("dictationCount");
        QTest::newRow("two typists, 100 dictations") << 2 << 100;
        QTest::newRow("four typists, 40 dictations") << 4 << 40;
    }
    void typistsWorkThroughAQueue() {
        QFETCH(int, typistCount);
        QFETCH(int, dictationCount);
        const QStringList names = Dictations(dictationCount);
        QCOMPARE(names.size(), dictationCount);
        std::vector<Typist*> typists;
        const QStringList typistNames{"Ann", "Bob", "Cid", "Dee"};
        for (int i = 0; i < typistCount; ++i)
            typists.push_back(&Start(typistNames[i], share_->Mount(i), true));
        for (const Typist* typist : typists)
            QTRY_VERIFY_WITH_TIMEOUT(Listening(*typist), WaitMs);

        // A program refuses next-dictation until it has listed the folder: those asked again.
        std::vector<Typist*> waiting = typists;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QList<int> codes = AtOnce(waiting, QStringLiteral("next-dictation"));
                for (qsizetype i = codes.size() - 1; i >= 0; --i)
                    if (codes[i] == 0)
                        waiting.erase(waiting.begin() + i);
                return waiting.empty();
            },
            WaitMs));
        QHash<QString, QString> before;
        QHash<QString, QString> loadedBy;
        Loaded(typists, before, loadedBy);
        if (QTest::currentTestFailed())
            return;
        for (int round = 1; round < dictationCount / typistCount; ++round) {
            QCOMPARE(AtOnce(typists, QStringLiteral("mark-done-next")),
                     QList<int>(typistCount, 0));
            Loaded(typists, before, loadedBy);
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(AtOnce(typists, QStringLiteral("mark-done")), QList<int>(typistCount, 0));

        QTRY_COMPARE_WITH_TIMEOUT(Files(QStringLiteral("done")), names, WaitMs);
        QCOMPARE(Files(QStringLiteral("inbox")), QStringList());
        QCOMPARE(loadedBy.size(), dictationCount);
    }

    // A dictation one typist loads shows as theirs in another typist's list, and once marked
    // done (with no Done folder it stays listed) as done there, no longer claimed.
    void marksAndClaimsShowInAnothersList() {
        const QStringList names = Dictations(2);
        Typist& ann = Start(QStringLiteral("Ann"), share_->Mount(0), false);
        Typist& bob = Start(QStringLiteral("Bob"), share_->Mount(1), false);
        QTRY_VERIFY_WITH_TIMEOUT(Listening(ann), WaitMs);
        const QString first = bob.mount + u'/' + Queue() + QStringLiteral("/inbox/") + names[0];
        QVERIFY(Command(ann, QStringLiteral("next-dictation")));
        QTRY_COMPARE_WITH_TIMEOUT(List(bob).rows.value(first).claimant, ann.name, ShareWaitMs);
        QCOMPARE(List(bob).rows.value(first).status, QStringLiteral("new"));

        QCOMPARE(Run(ann, {"--command", "mark-done"}).Wait(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(List(bob).rows.value(first).status, QStringLiteral("done"),
                                  ShareWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(List(bob).rows.value(first).claimant, QString(), ShareWaitMs);
    }

    // A program killed outright leaves its claim behind: the others' lists still show it as
    // that typist's and next-dictation passes it by, also once its time on the server says
    // nobody has renewed it for longer than a claim lives (taking it over asks the typist, in a
    // box this test does not answer).
    void aKilledProgramsClaimStaysAndIsPassedBy() {
        const QStringList names = Dictations(3);
        Typist& ann = Start(QStringLiteral("Ann"), share_->Mount(0), true);
        Typist& bob = Start(QStringLiteral("Bob"), share_->Mount(1), true);
        QTRY_VERIFY_WITH_TIMEOUT(Listening(ann) && Listening(bob), WaitMs);
        QVERIFY(Command(ann, QStringLiteral("next-dictation")));
        QCOMPARE(ClaimantOnServer(names[0]), ann.name);
        QCOMPARE(::kill(pid_t(ann.program.processId()), SIGKILL), 0);
        QVERIFY(ann.program.waitForFinished(WaitMs));
        QCOMPARE(ClaimantOnServer(names[0]), ann.name);

        QVERIFY(PoolShare::SetBack(OnServer(QStringLiteral("inbox/.auralis2000/claims/") +
                                            names[0] + QStringLiteral(".claim")),
                                   180 + 60));
        const QString inbox = bob.mount + u'/' + Queue() + QStringLiteral("/inbox/");
        QTRY_COMPARE_WITH_TIMEOUT(List(bob).rows.value(inbox + names[0]).claimant, ann.name,
                                  ShareWaitMs);
        QVERIFY(Command(bob, QStringLiteral("next-dictation")));
        QTRY_COMPARE_WITH_TIMEOUT(bob.Loaded(), inbox + names[1], WaitMs);
        QCOMPARE(ClaimantOnServer(names[0]), ann.name);
        QCOMPARE(ClaimantOnServer(names[1]), bob.name);
    }

    // What goes wrong on a share: the program keeps listing and playing, claims nothing it
    // cannot, marks nothing done that is not, and passes by claims it cannot read.
    void faultsOfTheShare_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("read-only mount") << QStringLiteral("read-only");
        QTest::newRow("share stops and comes back") << QStringLiteral("server stops");
        QTest::newRow("garbage claim file") << QStringLiteral("garbage claim");
        QTest::newRow("another program's claim") << QStringLiteral("foreign claim");
    }
    void faultsOfTheShare() {
        QFETCH(QString, fault);
        const QStringList names = Dictations(2);
        const QString claims = OnServer(QStringLiteral("inbox/.auralis2000/claims/"));
        if (fault == QStringLiteral("garbage claim")) {
            QByteArray bytes(300, '\0');
            for (char& byte : bytes)
                byte = char(QRandomGenerator::global()->bounded(256));
            QVERIFY(PoolShare::Put(claims + names[0] + QStringLiteral(".claim"), bytes));
        } else if (fault == QStringLiteral("foreign claim")) {
            QVERIFY(PoolShare::Put(claims + names[0] + QStringLiteral(".claim"),
                                   R"({"owner": "Other Dictation Suite", "locked": true})"));
        }
        Typist& typist = Start(QStringLiteral("Ann"),
                               fault == QStringLiteral("read-only") ? readOnly_ : share_->Mount(0),
                               false);
        const QString inbox = typist.mount + u'/' + Queue() + QStringLiteral("/inbox/");
        QTRY_VERIFY_WITH_TIMEOUT(Listening(typist), WaitMs);

        if (fault == QStringLiteral("server stops")) {
            QVERIFY(share_->StopServer());
            // The tests after this one need the share, also when this one fails.
            const auto restart = qScopeGuard([this] { share_->StartServer(); });
            // Once the mount's cached names have gone (the running program polls meanwhile).
            Listing gone;
            QVERIFY(QTest::qWaitFor([&] { return (gone = List(typist)).exitCode == 1; }, ShareWaitMs));
            QVERIFY2(gone.errors.startsWith("Auralis2000: " + inbox.chopped(1)),
                     qPrintable(gone.errors));
            QVERIFY2(share_->StartServer(), qPrintable(share_->Problem()));
            QCOMPARE(typist.program.state(), QProcess::Running);
        }
        const QString expected = fault.endsWith(QStringLiteral("claim")) ? QStringLiteral("another program") : QString();
        const auto listed = [&] {
            const Listing listing = List(typist);
            return listing.exitCode == 0 && listing.rows.size() == 2 &&
                   listing.rows.value(inbox + names[0]).status == QStringLiteral("new") &&
                   listing.rows.value(inbox + names[0]).claimant == expected &&
                   listing.rows.value(inbox + names[1]).status == QStringLiteral("new");
        };
        QTRY_VERIFY_WITH_TIMEOUT(listed(), ShareWaitMs);

        // The next dictation plays; one claimed by another program is passed by.
        const QString next = names[expected.isEmpty() ? 0 : 1];
        // Asked again while it does not load: the first read through a mount that has just
        // reconnected may fail (the program shows why and plays on).
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return Command(typist, QStringLiteral("next-dictation")) &&
                                QTest::qWaitFor([&] { return typist.Loaded() == inbox + next; },
                                                LoadTryMs);
                     },
                     ShareWaitMs),
                 qPrintable(typist.Loaded()));
        QVERIFY(QTest::qWaitFor([&] { return !ClaimantOnServer(next).isEmpty(); }) ||
                fault == QStringLiteral("read-only"));
        QCOMPARE(ClaimantOnServer(next),
                 fault == QStringLiteral("read-only") ? QString() : typist.name);
        QCOMPARE(typist.program.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(PoolProgramsTest)
#include "test_PoolPrograms.moc"
