#include "SettingsAccess.h"
#include "mod_RegistryAPI.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace mod_RegistryAPI;

class TestSettings : public QObject {
    Q_OBJECT

private:
    QTemporaryDir config_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }
    void init() { QFile::remove(config_.filePath(ApplicationName + QStringLiteral(".conf"))); }

    void absentValuesGiveTheDefault() {
        QCOMPARE(GetSettingValue(ApplicationName, SectionName, FastForwardKey, DefaultAmount),
                 QStringLiteral("4"));
        QCOMPARE(SettingsSchema::Read(SettingsSchema::Rewind), 4);
    }

    void storedTextsComeBackInTheApplicationsFile() {
        QVERIFY(SaveSettingValue(ApplicationName, SectionName, FastForwardKey,
                                 QStringLiteral("7")));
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
        const QString blocker = config_.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("XDG_CONFIG_HOME", blocker.toUtf8());
        const bool saved =
            SaveSettingValue(ApplicationName, SectionName, RewindKey, QStringLiteral("9"));
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        QVERIFY(!saved);
    }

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
        QVERIFY(SaveSettingValue(ApplicationName, SectionName, FastForwardKey,
                                 QStringLiteral("9999999999")));
        QVERIFY(SaveSettingValue(ApplicationName, SectionName, RewindKey, QStringLiteral("x")));
        QCOMPARE(SettingsSchema::Read(SettingsSchema::FastForward), 4);
        QCOMPARE(SettingsSchema::Read(SettingsSchema::Rewind), 4);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_Settings.moc"
