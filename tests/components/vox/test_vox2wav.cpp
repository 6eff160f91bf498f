/*
 * Runs the converter program on small VOX files and checks its exit code, its error output and the
 * files it leaves. The expected contents come from calling VVTools::Vox2Wav directly in a second
 * folder, so the program is held to the library's result and the decoding itself is not judged
 * here. In the rows, exit code 0 goes with full success, 1 with an input that failed and 2 with
 * arguments that were refused.
 */
#include "VVTools.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The command-line converter, run as a separate process in a folder of VOX files.
class TestVox2Wav : public QObject {
    Q_OBJECT

private:
    using Result = ProgramRun;

    static Result Run(const QString& folder, const QStringList& arguments) {
        return ProgramRun::In(folder, QStringLiteral(VOX2WAV_PROGRAM), arguments, 60000);
    }

    // A missing output reads as empty and so can't match an expected file, which has at least its
    // header.
    static QByteArray ReadFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void converts_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("outputs"); // "made.wav=from.vox"
        QTest::addColumn<QString>("errorNames");
        // Splits at blanks, so the names in the rows can't contain any.
        const auto list = [](const char* text) {
            return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        };
        QTest::newRow("one input beside it") << list("a.vox") << 0 << list("a.wav=a.vox") << "";
        QTest::newRow("input and output")
            << list("b.vox out.wav") << 0 << list("out.wav=b.vox") << "";
        QTest::newRow("two inputs")
            << list("a.vox b.vox") << 0 << list("a.wav=a.vox b.wav=b.vox") << "";
        QTest::newRow("explicit output")
            << list("-o out.wav b.vox") << 0 << list("out.wav=b.vox") << "";
        // A missing input must not stop the run: b.vox comes after it and is still converted.
        QTest::newRow("one of several missing") << list("a.vox missing.vox b.vox") << 1
                                                << list("a.wav=a.vox b.wav=b.vox") << "missing.vox";
        QTest::newRow("explicit output for two inputs")
            << list("-o out.wav a.vox b.vox") << 2 << QStringList() << "-o";
        // The empty errorNames matches any text, so this row only demands that some error is
        // printed.
        QTest::newRow("no input") << QStringList() << 2 << QStringList() << "";
    }

    void converts() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, outputs);
        QFETCH(QString, errorNames);
        QTemporaryDir dir;
        QTemporaryDir expectedDir;
        const QStringList inputs = {QStringLiteral("a.vox"), QStringLiteral("b.vox")};
        for (const QString& input : inputs) {
            QFile file(dir.filePath(input));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The two inputs differ, so an output made from the wrong one is noticed.
            file.write(input == inputs.first() ? QByteArray::fromHex("0123") : "\xff\xff\xff\x33");
            file.close();
            // The expected WAVE data is stored under the input's own name, so a.vox in expectedDir
            // holds the converted bytes.
            QCOMPARE(VVTools::Vox2Wav(file.fileName(), expectedDir.filePath(input)), QString());
        }

        const Result result = Run(dir.path(), arguments);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.standardError.contains(errorNames), qPrintable(result.standardError));
        // Error output must be present exactly when the exit code isn't 0.
        QCOMPARE(result.standardError.isEmpty(), exitCode == 0);

        QStringList made = QDir(dir.path()).entryList(QDir::Files);
        for (const QString& input : inputs)
            made.removeOne(input);
        QStringList expectedMade;
        for (const QString& output : outputs) {
            const QString name = output.section(QLatin1Char('='), 0, 0);
            const QString from = output.section(QLatin1Char('='), 1);
            QCOMPARE(ReadFile(dir.filePath(name)), ReadFile(expectedDir.filePath(from)));
            expectedMade.append(name);
        }
        // The folder listing is sorted by name, so the expected names are sorted to match it.
        expectedMade.sort();
        QCOMPARE(made, expectedMade);
    }

    void printsVersion() {
        const Result result = Run(QDir::currentPath(), {QStringLiteral("--version")});
        QCOMPARE(result.exitCode, 0);
        // The version macro is a string literal that the compiler joins to the program name;
        // trimming drops the line end.
        QCOMPARE(result.standardOutput.trimmed(), QByteArray("auralis-vox2wav " AURALIS_VERSION));
    }
};

QTEST_GUILESS_MAIN(TestVox2Wav)
#include "test_vox2wav.moc"
