/*
 * Checks that a burst of playback rate choices reaches the settings file as a single write of the
 * last one. Each test builds a TranscriptionSupport over a fake player, counts the replacements of
 * the settings file and reads the result back through TranscriptionOptions::LastRate. The write is
 * set off by the timer's signal, the application's quit signal or the object's destruction.
 */
#include "ActionTable.h"
#include "FakeMediaPlayer.h"
#include "FileReplacements.h"
#include "TranscriptionOptions.h"
#include "TranscriptionSupport.h"
#include "support/StoredSettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The rate the typist chooses, kept in the settings file once the choices settle.
class TestTranscriptionSupport : public QObject {
    Q_OBJECT

private:
    // Has to stay above settings_, whose initialiser calls SettingsPath() and so reads home_;
    // members are built in the order they are declared.
    QTemporaryDir home_;
    const StoredSettings::OwnFile settings_{SettingsPath()};
    FakeMediaPlayer player_;
    ActionTable actions_{player_};

    QString SettingsPath() const { return home_.filePath("config/Corvane Software.conf"); }
    std::unique_ptr<TranscriptionSupport> Support() {
        return std::make_unique<TranscriptionSupport>(player_, actions_, nullptr,
                                                      home_.filePath("state"));
    }
    // Ten thousand changes, as a media control's slider or a script sends them, then last.
    static void ChooseManyRates(TranscriptionSupport& support, const QString& last) {
        // Neighbouring choices differ, so none is a mere repeat: even i sends 0.60, odd i 2.00,
        // and the loop ends on 2.00 at i = 9999.
        for (int i = 0; i < 10000; ++i)
            support.RateChosen(i % 2 ? QStringLiteral("2.00") : QStringLiteral("0.60"));
        support.RateChosen(last);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home_.isValid());
        QVERIFY(QDir().mkpath(home_.filePath("config")));
    }
    void init() { QFile::remove(SettingsPath()); }

    void keptOnceSettled() {
        const auto support = Support();
        FileReplacements writes(SettingsPath());
        ChooseManyRates(*support, QStringLiteral("1.15"));
        QCOMPARE(writes.Count(), 0);
        QCOMPARE(TranscriptionOptions::LastRate(), std::nullopt);
        auto* timer = support->findChild<QTimer*>(QStringLiteral("tmrKeepRate"));
        QVERIFY(timer->isActive());
        QVERIFY(timer->isSingleShot());

        // Emitting the signal by name runs the connected slots without waiting out the interval.
        QMetaObject::invokeMethod(timer, "timeout");
        QCOMPARE(writes.Count(), 1);
        QCOMPARE(TranscriptionOptions::LastRate(), QStringLiteral("1.15"));

        support->RateChosen(QStringLiteral("0.90"));
        QVERIFY(timer->isActive());
        QMetaObject::invokeMethod(timer, "timeout");
        QCOMPARE(writes.Count(), 2);
        QCOMPARE(TranscriptionOptions::LastRate(), QStringLiteral("0.90"));
    }

    // Leaving the program before the choices settle keeps the last one, in one write.
    void keptWhenLeaving_data() {
        QTest::addColumn<bool>("quit");
        QTest::newRow("program ends") << true;
        QTest::newRow("object goes") << false;
    }
    void keptWhenLeaving() {
        QFETCH(bool, quit);
        auto support = Support();
        FileReplacements writes(SettingsPath());
        ChooseManyRates(*support, QStringLiteral("1.20"));
        if (quit)
            QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
        else
            support.reset();
        QCOMPARE(writes.Count(), 1);
        QCOMPARE(TranscriptionOptions::LastRate(), QStringLiteral("1.20"));
        // In the quit row this is the first destruction, which must not write the rate again; in
        // the other row support is already null.
        support.reset();
        QCOMPARE(writes.Count(), 1);
    }
};

QTEST_MAIN(TestTranscriptionSupport)
#include "test_TranscriptionSupport.moc"
