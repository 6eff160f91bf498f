#include "ResumeRules.h"
#include "StateFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

namespace {

FileKey Key(const QString& path, qint64 size = 1000, qint64 modifiedMs = 1700000000123) {
    return {path, size, modifiedMs};
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestResumeStore : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString Folder() const { return dir_->filePath("state/Corvane Software/Auralis2000"); }

private Q_SLOTS:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void resumeAt_data() {
        QTest::addColumn<double>("kept");
        QTest::addColumn<double>("backstep");
        QTest::addColumn<double>("at");
        QTest::newRow("inside") << 100.0 << 0.0 << 100.0;
        QTest::newRow("a backstep earlier") << 100.0 << 1.5 << 98.5;
        QTest::newRow("backstep past the start") << 6.0 << 8.0 << 0.0;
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
        QCOMPARE(found.value_or(-1), at);
    }

    // A position is kept for exactly the recording: another size or time is another file.
    void keptForTheSameFileOnly() {
        StateFile file(Folder());
        QVERIFY(
            file.Update([](SessionState& state) { state.KeepPosition(Key("/d/a.wav"), 42.5); }));
        const SessionState state = StateFile(Folder()).Read();
        QCOMPARE(state.PositionOf(Key("/d/a.wav")), 42.5);
        QCOMPARE(state.PositionOf(Key("/d/a.wav", 1001)), std::nullopt);
        QCOMPARE(state.PositionOf(Key("/d/a.wav", 1000, 1700000000124)), std::nullopt);
        QCOMPARE(state.PositionOf(Key("/d/b.wav")), std::nullopt);

        // A new recording under the name replaces the old one's entry.
        QVERIFY(file.Update([](SessionState& s) { s.KeepPosition(Key("/d/a.wav", 5), 7); }));
        QCOMPARE(file.Read().PositionOf(Key("/d/a.wav")), std::nullopt);
        QCOMPARE(file.Read().PositionOf(Key("/d/a.wav", 5)), 7.0);
    }

    void oldestDroppedBeyond200() {
        SessionState state;
        for (int i = 0; i < 200; ++i)
            state.KeepPosition(Key(QStringLiteral("/d/%1.wav").arg(i)), i);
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
        for (int i = 1; i <= 9; ++i)
            state.AddRecent(QStringLiteral("/d/%1.wav").arg(i));
        state.AddRecent("/d/5.wav");
        state.RemoveRecent("/d/8.wav");
        // Names of any bytes, and web addresses, come back as they were.
        const QString latin1 = QString::fromUtf8("/d/M") + QChar(0xdce4) + "r & 50%.wav";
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
    void badFileIsSetAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << QByteArray("\x00\xff garbage", 10);
        QTest::newRow("cut short")
            << QByteArray("{\"version\": 1, \"positions\": [{\"path\": \"/d");
        QTest::newRow("another version")
            << QByteArray("{\"version\": 2, \"positions\": [], \"recent\": []}");
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("too large") << QByteArray(StateFile::MaxBytes + 1, ' ');
    }
    void badFileIsSetAside() {
        QFETCH(QByteArray, bytes);
        StateFile file(Folder());
        QVERIFY(QDir().mkpath(Folder()));
        Write(file.Path(), bytes);
        QVERIFY(file.Read().Recent().isEmpty());
        QVERIFY(file.Update([](SessionState& state) { state.AddRecent("/d/a.wav"); }));
        QCOMPARE(Bytes(file.Path() + ".bad"), bytes);
        QCOMPARE(file.Read().Recent(), QStringList{"/d/a.wav"});
    }

    void entriesThatMakeNoSenseAreLeftOut() {
        const std::optional<SessionState> state = SessionState::FromJson(
            "{\"version\": 1, \"positions\": ["
            "{\"path\": \"/d/a.wav\", \"size\": 1, \"modified\": 2, \"position\": -3},"
            "{\"path\": \"/d/b.wav\", \"size\": \"x\", \"modified\": 2, \"position\": 3},"
            "7,"
            "{\"path\": \"/d/c.wav\", \"size\": 1, \"modified\": 2, \"position\": 4}],"
            "\"recent\": [5, \"\", \"/d/c.wav\"]}");
        QVERIFY(state);
        QCOMPARE(state->PositionOf(Key("/d/a.wav", 1, 2)), std::nullopt);
        QCOMPARE(state->PositionOf(Key("/d/c.wav", 1, 2)), 4.0);
        QCOMPARE(state->Recent(), QStringList{"/d/c.wav"});
    }

    void unwritableFolderFailsQuietly() {
        QVERIFY(QDir().mkpath(dir_->filePath("locked")));
        QFile::setPermissions(dir_->filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
        if (QFileInfo(dir_->filePath("locked")).isWritable())
            QSKIP("Running as a user who may write anywhere");
        StateFile file(dir_->filePath("locked/state"));
        QVERIFY(!file.Update([](SessionState& state) { state.AddRecent("/d/a.wav"); }));
        QVERIFY(!file.ErrorString().isEmpty());
        QVERIFY(file.Read().Recent().isEmpty());
        QFile::setPermissions(dir_->filePath("locked"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Two programs changing the file at once each keep every change of the other.
    void twoWritersLoseNothing() {
        constexpr int Each = 40;
        const auto writer = [this](const QString& prefix) {
            StateFile file(Folder());
            for (int i = 0; i < Each; ++i)
                if (!file.Update([&](SessionState& state) {
                        state.KeepPosition(Key(prefix + QString::number(i)), i + 1);
                    }))
                    return false;
            return true;
        };
        QFuture<bool> first = QtConcurrent::run(writer, QStringLiteral("/a/"));
        QFuture<bool> second = QtConcurrent::run(writer, QStringLiteral("/b/"));
        QVERIFY(first.result());
        QVERIFY(second.result());
        const SessionState state = StateFile(Folder()).Read();
        for (int i = 0; i < Each; ++i) {
            QCOMPARE(state.PositionOf(Key("/a/" + QString::number(i))), i + 1.0);
            QCOMPARE(state.PositionOf(Key("/b/" + QString::number(i))), i + 1.0);
        }
    }
};

QTEST_GUILESS_MAIN(TestResumeStore)
#include "test_ResumeStore.moc"
