/*
 * Checks the settings table against a real settings file: a case stores a text under a key, finds
 * the key's row and compares the value read through it with the one that should be in force. Store
 * puts raw text in the file by key name, while Batch writes go through the typed keys. The tests
 * share one file in a temporary folder, which init deletes before each test and each data row, so
 * a key that was not stored reads as its default. The last two tests compare the key names in the
 * table with those in the README, in both directions.
 */
#include "PedalSettings.h"
#include "PlayerSettings.h"
#include "SessionSettings.h"
#include "SettingsAccess.h"
#include "SettingsRows.h"
#include "WithoutFileOverrides.h"
#include "mod_RegistryAPI.h"
#include "support/StoredSettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace SettingsSchema;
using namespace PedalSettings;
using namespace PlayerSettings;
using namespace SessionSettings;
using SettingsRows::Find;

namespace {

// Stand-ins for the owners' lists and checks: the schema's rule around them is what is tried.
const QStringList Listed{QStringLiteral("rewind"),       QStringLiteral("play-while-held"),
                         QStringLiteral("fast-forward"), QStringLiteral("none"),
                         QStringLiteral("[hh:mm:ss]"),   QStringLiteral("hh:mm:ss"),
                         QStringLiteral("1.00")};
// The match is exact, with no trimming and no folding of case: "F10" passes, "f10" and " pulse" do
// not.
bool Accepts(const QString& text) {
    static const QStringList accepted{
        QStringLiteral("auto"), QStringLiteral("pulse"), QStringLiteral("Pause"),
        QStringLiteral("F7"),   QStringLiteral("F9"),    QStringLiteral("F10"),
        QStringLiteral("F11"),  QStringLiteral("F12"),   QStringLiteral("Ctrl+Alt+Left")};
    return accepted.contains(text);
}

// The value in force, as text, read by the row's type.
QString InForce(const Row& row) {
    // The kind alone chooses the cast, and a static_cast is not checked at run time, so kind must
    // agree with the row's real type. Each result becomes text so that one string column can hold
    // the expected value of any kind.
    switch (row.kind) {
    case Kind::Text:
        return Read(static_cast<const TextKey&>(row));
    case Kind::Path:
        return Read(static_cast<const PathKey&>(row));
    case Kind::Amount:
        return QString::number(Read(static_cast<const AmountKey&>(row)));
    case Kind::Integer:
        return QString::number(Read(static_cast<const IntegerKey&>(row)));
    case Kind::Decimal:
        // Twelve significant digits hide binary rounding and still print 3596400 in full; the
        // usual six would give 3.5964e+06.
        return QString::number(Read(static_cast<const DecimalKey&>(row)), 'g', 12);
    case Kind::Switch:
        return Read(static_cast<const SwitchKey&>(row)) ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Listed:
        return Read(static_cast<const ListedKey&>(row), Listed);
    case Kind::Checked:
        return Read(static_cast<const CheckedKey&>(row), &Accepts);
    }
    // The switch has no default label, so a compiler that warns about switches can point out a
    // kind added later without a case.
    return {};
}

// Goes by name rather than by typed key, so text of any form, such as "words" under Volume, can be
// put in the file.
bool Store(const QString& key, const QString& text) {
    using namespace mod_RegistryAPI;
    return SaveSettingValue(ApplicationName, SectionName, key, text);
}

// The settings keys the README names in its "## Files" and "## Foot pedals" sections: the
// backticked names of capitalised words (values, paths and commands are in lower case or hold
// other characters).
QStringList ReadmeKeys() {
    QFile file(QStringLiteral(AURALIS_README));
    // A README that cannot be opened, or that lacks either heading, gives an empty list, even if
    // the first section was already read. Both README tests then fail instead of passing on half
    // the keys.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    // The class matches newlines too, so backticks pair up in order through the whole section; an
    // odd one would shift the pairs after it.
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    // Later words may begin with a small letter or a digit, as in "Key Go to End" and "Key Play
    // Pause 2". A hyphen, slash or dot anywhere rules the text out.
    static const QRegularExpression keyName(
        QStringLiteral("\\A[A-Z][A-Za-z0-9]*( [A-Za-z0-9]+)*\\z"));
    QStringList keys;
    for (const QString& heading : {QStringLiteral("## Files"), QStringLiteral("## Foot pedals")}) {
        // The heading must fill its line, with a newline on both sides, so a longer heading that
        // merely starts the same is not taken for it.
        const qsizetype start = text.indexOf(QLatin1Char('\n') + heading + QLatin1Char('\n'));
        if (start < 0)
            return {};
        // The search for the next heading starts one character on, or it would find this one
        // again. When no heading follows, indexOf gives -1, the length comes out negative and mid
        // runs to the end of the text.
        const QString section =
            text.mid(start, text.indexOf(QStringLiteral("\n## "), start + 1) - start);
        for (const QRegularExpressionMatch& match : quoted.globalMatch(section))
            if (keyName.match(match.captured(1)).hasMatch() && !keys.contains(match.captured(1)))
                keys.append(match.captured(1));
    }
    return keys;
}

} // namespace

class TestSettingsRows : public QObject {
    Q_OBJECT

private:
    QTemporaryDir config_;
    // Built from File(), which uses config_, so config_ must stay declared above it.
    const StoredSettings::OwnFile settings_{File()};

    QString File() const { return config_.filePath(QStringLiteral("Corvane Software.conf")); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(config_.isValid()); }
    // The result is ignored, since there may be no file to remove.
    void init() { QFile::remove(File()); }

    // Every key read through its row: what is stored (a null text: nothing) and what is in force.
    void readThroughTheSchema_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("inForce");
        // Adds a data row for each refused text, all expecting the same fallback. The text ""
        // arrives empty but not null, so it is really stored, unlike the QString() of a missing
        // key.
        const auto rows = [](const char* key, const QString& fallback,
                             std::initializer_list<const char*> garbage) {
            for (const char* text : garbage)
                QTest::addRow("%s: \"%s\"", key, text) << key << text << fallback;
        };
        const auto row = [](const char* key, const QString& stored, const QString& inForce) {
            QTest::addRow("%s: %s", key, stored.isNull() ? "missing" : qPrintable(stored))
                << key << stored << inForce;
        };
        // The twenty nines overflow a 64-bit integer and 1e999 a double; nan and inf can parse as
        // doubles but are no usable amounts; 1,5 is a number only where a comma marks decimals.
        const std::initializer_list<const char*> numberGarbage{
            "", "  ", "words", "-1", "99999999999999999999", "1e999", "nan", "inf", "0x10", "1,5"};

        for (const char* key : {"FF Setting", "RW Setting"}) {
            rows(key, "4", numberGarbage);
            // 2147483648 is one more than a 32-bit int holds. The others are spellings a lenient
            // parser would take as 3, 10 and 0.
            rows(key, "4", {"2147483648", "+3", "1e1", "-0"});
            row(key, QString(), "4");
            // Spaces are trimmed and the fraction is cut, so 2.5 gives 2, whereas Volume below
            // refuses 50.5 outright.
            row(key, " 2.5 ", "2");
            row(key, "0", "0");
        }
        rows("Volume", "100", numberGarbage);
        rows("Volume", "100", {"101", "50.5"});
        row("Volume", QString(), "100");
        row("Volume", " 0 ", "0");
        // Spaces count here, unlike in the numbers: " pulse" falls back to auto.
        rows("Audio Output", "auto", {"", "Pulse", " pulse", "words"});
        row("Audio Output", QString(), "auto");
        row("Audio Output", "pulse", "pulse");
        row("System Registry File", QString(), "/etc/auralis2000/registry.ini");
        row("System Registry File", "/tmp/r.ini", "/tmp/r.ini");

        // Case counts for pedal actions, though spaces around them do not, as " none " shows
        // below.
        rows("Foot Pedal Left", "rewind", {"", "Rewind", "REWIND", "words", "1"});
        rows("Foot Pedal Middle", "play-while-held", {"", "Play-While-Held", "play"});
        rows("Foot Pedal Right", "fast-forward", {"", "Fast-Forward", "-1"});
        row("Foot Pedal Left", " none ", "none");
        row("Foot Pedal Right", QString(), "fast-forward");
        rows("Foot Pedal Repeat", "500", numberGarbage);
        // Both ends of the range belong to it: 99 and 5001 fall back to 500 while 100 and 5000 are
        // kept. A fraction is refused even inside the range.
        rows("Foot Pedal Repeat", "500", {"99", "5001", "250.5"});
        row("Foot Pedal Repeat", "100", "100");
        row("Foot Pedal Repeat", "5000", "5000");
        rows("Foot Pedal Backstep", "0", numberGarbage);
        rows("Foot Pedal Backstep", "0", {"10.01", "-0.5"});
        row("Foot Pedal Backstep", "2.25", "2.25");
        // Only an absolute path is taken; a leading ~ is not expanded.
        rows("Foot Pedal Device", "", {"relative/path", "words", "~/pedal"});
        row("Foot Pedal Device", " /dev/input/event5 ", "/dev/input/event5");
        row("Foot Pedal Device", QString(), "");

        rows("Backstep", "0", numberGarbage);
        rows("Backstep", "0", {"10.1", "-0.1"});
        // Rounded to one decimal, so 0.26 becomes 0.3, where Foot Pedal Backstep above keeps 2.25
        // unchanged.
        row("Backstep", "0.26", "0.3");
        row("Backstep", "10", "10");
        rows("Timestamp Offset", "0", numberGarbage);
        // A tenth above the highest offset falls back to 0 rather than being cut to the limit,
        // which the next row shows is itself accepted.
        rows("Timestamp Offset", "0", {"3596400.1"});
        row("Timestamp Offset", "3596400", "3596400");
        row("Timestamp Offset", "5400.54", "5400.5");
        rows("Timestamp Format", "[hh:mm:ss]", {"", "HH:MM:SS", "[hh:mm]", "words"});
        row("Timestamp Format", "hh:mm:ss", "hh:mm:ss");
        row("Timestamp Format", QString(), "[hh:mm:ss]");
        for (const char* key : {"Resume", "Remember Rate", "Show Waveform"}) {
            // A switch takes only 0 or 1. Words such as "no" and "false" do not turn it off but
            // leave the default of 1, and "01" is not read as 1.
            rows(key, "1", {"", "words", "no", "false", "2", "-1", "01", "nan"});
            row(key, " 0 ", "0");
            row(key, QString(), "1");
        }
        rows("Desktop Keys Offered", "0", {"", "yes", "true", "2"});
        row("Desktop Keys Offered", "1", "1");
        // The rate is compared as text with the listed spellings, so "1" and "1.0" are refused
        // although they equal 1.00.
        rows("Last Rate", "", {"1", "1.0", "words", "-1.00", "9.99"});
        row("Last Rate", "1.00", "1.00");
        row("Last Rate", QString(), "");

        // A refused shortcut leaves the key with none: a stored "f10" reads as empty, and only a
        // missing entry gives the default F10.
        rows("Key Rewind", "", {"f10", "words", "Ctrl+Alt+"});
        row("Key Rewind", QString(), "F10");
        row("Key Rewind", "Ctrl+Alt+Left", "Ctrl+Alt+Left");
        row("Key Play Pause", QString(), "Pause");
        row("Key Play Pause 2", QString(), "F7");
        row("Key Go to Beginning", QString(), "F9");
        row("Key Fast Forward", QString(), "F11");
        row("Key Go to End", QString(), "F12");
        for (const char* key : {"Key Copy Timestamp", "Key Go to Timestamp",
                                "Key Increase Playrate", "Key Decrease Playrate"}) {
            row(key, QString(), "");
            rows(key, "", {"words"});
        }
    }
    void readThroughTheSchema() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, inForce);
        const Row* row = Find(key);
        QVERIFY(row);
        // A null text stays out of the file, which init has just removed, so the read must give
        // the default.
        if (!stored.isNull())
            QVERIFY(Store(key, stored));
        QCOMPARE(InForce(*row), inForce);
    }

    // The texts a batch writes read back as the values written.
    void batchWritesReadBack() {
        QVERIFY(Batch()
                    .Set(FastForward, QStringLiteral("7"))
                    .Set(Volume, 40)
                    .Set(Backstep, 1.54)
                    .Set(FootPedalBackstep, 2.25)
                    .Set(Resume, false)
                    .Set(FootPedalDevice, QStringLiteral("/run/pedal"))
                    .Set(FootPedalLeft, QStringLiteral("none"))
                    .Save());
        QCOMPARE(Read(FastForward), 7);
        QCOMPARE(Read(Volume), 40);
        // Writing rounds as reading does: 1.54 comes back as 1.5, while the pedal's backstep keeps
        // both decimals of 2.25.
        QCOMPARE(Text(Backstep), QStringLiteral("1.5"));
        QCOMPARE(Read(FootPedalBackstep), 2.25);
        QCOMPARE(Text(Resume), QStringLiteral("0"));
        QCOMPARE(Read(FootPedalDevice), QStringLiteral("/run/pedal"));
        QCOMPARE(Read(FootPedalLeft, Listed), QStringLiteral("none"));
    }

    // A batch that cannot be written leaves the file as it was and reads as before; it is not
    // written later with another setting either.
    void unwritableBatchStoresNothing() {
        // 40 differs from the default of 100 as well as from the 70 tried below, so the later
        // reads tell a kept value from a lost file and from a leaked write.
        QVERIFY(Batch().Set(Volume, 40).Set(Resume, true).Save());
        QFile file(File());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        const QByteArray folder = QFile::encodeName(config_.path());
        bool saved = true;
        {
            const WithoutFileOverrides permissionsCount;
            // Without write permission on the folder no file can be created in it or renamed into
            // it. Mode bits alone would not stop a process running as root.
            QCOMPARE(chmod(folder.constData(), 0555), 0);
            saved = Batch()
                        .Set(Volume, 70)
                        .Set(Resume, false)
                        .Set(FootPedalDevice, QStringLiteral("/run/pedal"))
                        .Save();
            // The refused values must not show in this process either, as they would if the batch
            // had changed a copy in memory before the write failed.
            QCOMPARE(Read(Volume), 40);
            QCOMPARE(Read(Resume), true);
            QCOMPARE(Read(FootPedalDevice), QString());
            QVERIFY(!Batch().Set(RememberRate, false).Save());
            QCOMPARE(chmod(folder.constData(), 0700), 0);
        }
        QVERIFY(!saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        file.close();

        // A write that succeeds must carry its own setting alone. Had any refused value been kept
        // pending, it would reach the file now and show in the reads below.
        QVERIFY(Batch().Set(Backstep, 2).Save());
        QCOMPARE(Read(Backstep), 2.0);
        QCOMPARE(Read(Volume), 40);
        QCOMPARE(Read(Resume), true);
        QCOMPARE(Read(RememberRate), true);
        QCOMPARE(Read(FootPedalDevice), QString());
    }

    // Another copy of the program or a hand edit changes the file: the next read sees it.
    void fileChangedOutsideIsReadAgain() {
        QVERIFY(Batch().Set(Volume, 40).Save());
        QCOMPARE(Read(Volume), 40);
        QFile file(File());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written past the program's own writer, so nothing in the process is told of the change.
        // The space in a key name is stored as %20.
        file.write("[Auralis2000]\nVolume=15\nFF%20Setting=9\n");
        file.close();
        QCOMPARE(Read(Volume), 15);
        QCOMPARE(Read(FastForward), 9);
        QVERIFY(QFile::remove(File()));
        // With the file gone the default is back, not the 15 read last.
        QCOMPARE(Read(Volume), 100);
    }

    // Each row is named after its key, so a key the README lacks is reported by name.
    void readmeListsEveryKey_data() {
        QTest::addColumn<QString>("key");
        for (const Row* row : SettingsRows::All())
            QTest::newRow(qPrintable(row->name.toString())) << row->name.toString();
    }
    void readmeListsEveryKey() {
        QFETCH(QString, key);
        QVERIFY(ReadmeKeys().contains(key));
    }

    void everyKeyTheReadmeListsIsInTheSchema() {
        const QStringList keys = ReadmeKeys();
        // Guards the loop below, which would pass without checking anything on an empty list.
        QVERIFY(keys.size() > 20);
        QStringList unknown;
        for (const QString& key : keys)
            if (!Find(key))
                unknown.append(key);
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(TestSettingsRows)
#include "test_SettingsRows.moc"
