/*
 * Checks that settings saved as text come back from a real file, that unusable amounts read as 4,
 * and how text is turned into whole seconds. The store is pointed at a temporary folder through
 * XDG_CONFIG_HOME before the first test runs. GetSettingValue and SaveSettingValue work on raw
 * text, while SettingsSchema::Read goes over the same entries and gives numbers. Some tests name a
 * settings file of their own instead, through StoredSettings::OwnFile and UseSettingsFile, and
 * compare what each file holds.
 */
#include "SettingsAccess.h"
#include "mod_RegistryAPI.h"
#include "support/StoredSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace mod_RegistryAPI;

namespace {

// A file that can't be opened gives empty bytes, the same as an empty file, so a test that needs
// content also has to search for it.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString FastForward() {
    return GetSettingValue(ApplicationName, SectionName, FastForwardKey, DefaultAmount);
}

bool SaveFastForward(const QString& text) {
    return SaveSettingValue(ApplicationName, SectionName, FastForwardKey, text);
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private:
    QTemporaryDir config_;

    // The name is spelled out rather than built from ApplicationName, which pins the name found on
    // disk.
    QString UsualFile() const { return config_.filePath(QStringLiteral("Corvane Software.conf")); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }
    // Qt Test calls this before each test function and each data row. A file that isn't there is
    // no error, since the result of the removal is ignored.
    void init() { QFile::remove(config_.filePath(ApplicationName + QStringLiteral(".conf"))); }

    void absentValuesGiveTheDefault() {
        QCOMPARE(GetSettingValue(ApplicationName, SectionName, FastForwardKey, DefaultAmount),
                 QStringLiteral("4"));
        QCOMPARE(SettingsSchema::Read(SettingsSchema::Rewind), 4);
    }

    void storedTextsComeBackInTheApplicationsFile() {
        QVERIFY(SaveSettingValue(ApplicationName, SectionName, FastForwardKey,
                                 QStringLiteral("7")));
        // This text comes back with its inner blank, yet it is no number, so Read gives 4 for it
        // below while the stored 7 is read as 7.
        QVERIFY(SaveSettingValue(ApplicationName, SectionName, RewindKey, QStringLiteral("1 2")));
        QCOMPARE(GetSettingValue(ApplicationName, SectionName, FastForwardKey, DefaultAmount),
                 QStringLiteral("7"));
        QCOMPARE(GetSettingValue(ApplicationName, SectionName, RewindKey, DefaultAmount),
                 QStringLiteral("1 2"));
        QVERIFY(QFile::exists(config_.filePath(QStringLiteral("Corvane Software.conf"))));
        QCOMPARE(SettingsSchema::Read(SettingsSchema::FastForward), 7);
        QCOMPARE(SettingsSchema::Read(SettingsSchema::Rewind), 4);
    }

    void unwritableStoreIsReported() {
        // A regular file stands where the configuration folder would be, so nothing can be created
        // beneath it, whatever the user's rights.
        const QString blocker = config_.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("XDG_CONFIG_HOME", blocker.toUtf8());
        const bool saved =
            SaveSettingValue(ApplicationName, SectionName, RewindKey, QStringLiteral("9"));
        // The variable is put back before the check, because a failing QVERIFY returns at once and
        // would leave later tests with the blocked path.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        QVERIFY(!saved);
    }

    // A named file holds the program's settings: a save lands there alone and the usual file's
    // values are not read; with no file named the usual file answers again, and the named one is
    // left as it was.
    void namedFileIsReadAndWrittenAlone() {
        const QTemporaryDir elsewhere;
        const QString named = elsewhere.filePath(QStringLiteral("named.conf"));
        // The usual file gets 5, which differs from the default of 4, so a value leaking from it
        // into the named file's readings would show.
        QVERIFY(SaveFastForward(QStringLiteral("5")));
        const QByteArray usual = Bytes(UsualFile());
        {
            // The block bounds the time the named file is in use; the comparisons after it rely on
            // own being destroyed.
            const StoredSettings::OwnFile own(named);
            QCOMPARE(FastForward(), DefaultAmount);
            QVERIFY(SaveFastForward(QStringLiteral("9")));
            QCOMPARE(SettingsSchema::Read(SettingsSchema::FastForward), 9);
        }
        QCOMPARE(Bytes(UsualFile()), usual);
        const QByteArray saved = Bytes(named);
        QVERIFY2(saved.contains("=9\n"), saved.constData());

        QCOMPARE(FastForward(), QStringLiteral("5"));
        QVERIFY(SaveFastForward(QStringLiteral("6")));
        QCOMPARE(Bytes(named), saved);
        QVERIFY(Bytes(UsualFile()).contains("=6\n"));
    }

    // The file named last is the one read, on the thread that named it and on a worker that read
    // the earlier file before: each thread's open file follows the change.
    void laterNamedFileIsTheOneRead() {
        const QTemporaryDir elsewhere;
        const QString first = elsewhere.filePath(QStringLiteral("first.conf"));
        const QString second = elsewhere.filePath(QStringLiteral("second.conf"));
        // second.conf receives 8 and first.conf 7, so each number read later tells which file
        // answered.
        const StoredSettings::OwnFile own(second);
        QVERIFY(SaveFastForward(QStringLiteral("8")));
        UseSettingsFile(first);
        QVERIFY(SaveFastForward(QStringLiteral("7")));

        QThread worker;
        QObject onWorker;
        onWorker.moveToThread(&worker);
        worker.start();
        const auto readOnWorker = [&onWorker] {
            QString read;
            // The blocking call returns only after the worker has run the lambda, so its reference
            // to the local stays valid. It would deadlock if onWorker lived on the calling thread.
            QMetaObject::invokeMethod(
                &onWorker, [&read] { read = FastForward(); }, Qt::BlockingQueuedConnection);
            return read;
        };
        const QString workerFirst = readOnWorker();
        UseSettingsFile(second);
        const QString workerSecond = readOnWorker();
        // The worker is stopped before the comparisons: a failing one returns, and destroying a
        // QThread that still runs ends the program.
        worker.quit();
        worker.wait();
        QCOMPARE(workerFirst, QStringLiteral("7"));
        QCOMPARE(workerSecond, QStringLiteral("8"));
        QCOMPARE(FastForward(), QStringLiteral("8"));
        UseSettingsFile(first);
        QCOMPARE(FastForward(), QStringLiteral("7"));
    }

    // A relative name stays where it pointed when named, whatever the current folder later.
    void relativeNameIsTakenFromTheCurrentFolder() {
        const QTemporaryDir named;
        const QTemporaryDir later;
        const QString start = QDir::currentPath();
        QVERIFY(QDir::setCurrent(named.path()));
        const StoredSettings::OwnFile own(QStringLiteral("relative.conf"));
        QVERIFY(QDir::setCurrent(later.path()));
        // The result is checked only once the start folder is current again, so a failed save
        // doesn't leave the process in a folder about to be deleted.
        const bool saved = SaveFastForward(QStringLiteral("3"));
        QVERIFY(QDir::setCurrent(start));
        QVERIFY(saved);
        QVERIFY(QFile::exists(named.filePath(QStringLiteral("relative.conf"))));
        QVERIFY(!QFile::exists(later.filePath(QStringLiteral("relative.conf"))));
    }

    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Signs and exponents are
    // refused as such, so -0 and 1e1 fail although 0 and 10 would fit. 2147483647 is accepted and
    // one more is refused. Rows that aren't valid carry 0 for seconds, which is not compared.
    void wholeSeconds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("seconds");
        QTest::newRow("whole") << "7" << true << 7;
        QTest::newRow("half down to even") << "2.5" << true << 2;
        QTest::newRow("half up to even") << "3.5" << true << 4;
        QTest::newRow("below half") << "2.4" << true << 2;
        QTest::newRow("zero") << "0" << true << 0;
        QTest::newRow("negative") << "-3" << false << 0;
        QTest::newRow("smallest 32-bit") << "-2147483648" << false << 0;
        QTest::newRow("minus zero") << "-0" << false << 0;
        QTest::newRow("plus sign") << "+3" << false << 0;
        QTest::newRow("exponent") << "1e1" << false << 0;
        QTest::newRow("fraction only") << ".6" << true << 1;
        QTest::newRow("blanks around") << " 12 " << true << 12;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("blanks") << "   " << false << 0;
        QTest::newRow("letters") << "abcd" << false << 0;
        QTest::newRow("comma decimal") << "2,5" << false << 0;
        QTest::newRow("over 32 bits") << "2147483648" << false << 0;
        QTest::newRow("under 32 bits") << "-2147483649" << false << 0;
        QTest::newRow("huge exponent") << "1e300" << false << 0;
        QTest::newRow("not a number") << "nan" << false << 0;
        QTest::newRow("infinity") << "inf" << false << 0;
    }
    void wholeSeconds() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, seconds);
        const std::optional<qint32> converted = ToWholeSeconds(text);
        QCOMPARE(converted.has_value(), valid);
        if (valid)
            QCOMPARE(*converted, seconds);
    }

    void garbageStoredAmountFallsBackToFour() {
        // Ten nines are all digits but exceed 2147483647, and x is no number. Both must read as 4,
        // not as a clamped or zero amount.
        QVERIFY(SaveSettingValue(ApplicationName, SectionName, FastForwardKey,
                                 QStringLiteral("9999999999")));
        QVERIFY(SaveSettingValue(ApplicationName, SectionName, RewindKey, QStringLiteral("x")));
        QCOMPARE(SettingsSchema::Read(SettingsSchema::FastForward), 4);
        QCOMPARE(SettingsSchema::Read(SettingsSchema::Rewind), 4);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_Settings.moc"
