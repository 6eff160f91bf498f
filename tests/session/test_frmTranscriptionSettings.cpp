#include "TranscriptionOptions.h"
#include "frmTranscriptionSettings.h"
#include "mod_RegistryAPI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

void Store(const QString& key, const QString& value) {
    using namespace mod_RegistryAPI;
    QVERIFY(SaveSettingValue(ApplicationName, SectionName, key, value));
}

QString Stored(const QString& key) {
    using namespace mod_RegistryAPI;
    return GetSettingValue(ApplicationName, SectionName, key, {});
}

} // namespace

class TestFrmTranscriptionSettings : public QObject {
    Q_OBJECT

private:
    QTemporaryDir config_;
    QPointer<frmTranscriptionSettings> dialog_;

    template <typename T> T* Control(const char* name) {
        return dialog_->findChild<T*>(QLatin1String(name));
    }
    void Open() {
        dialog_ = new frmTranscriptionSettings(nullptr);
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }
    void init() { QFile::remove(config_.filePath("Corvane Software.conf")); }
    void cleanup() { delete dialog_; }

    void storedValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("backstep") << TranscriptionOptions::BackstepKey << " 1.5 "
                                  << "1.5 [hh:mm:ss] 0 1 1";
        QTest::newRow("backstep rounded to tenths") << TranscriptionOptions::BackstepKey << "0.26"
                                                    << "0.3 [hh:mm:ss] 0 1 1";
        QTest::newRow("backstep too large") << TranscriptionOptions::BackstepKey << "11"
                                            << "0 [hh:mm:ss] 0 1 1";
        QTest::newRow("backstep negative") << TranscriptionOptions::BackstepKey << "-1"
                                           << "0 [hh:mm:ss] 0 1 1";
        QTest::newRow("backstep garbage") << TranscriptionOptions::BackstepKey << "nan"
                                          << "0 [hh:mm:ss] 0 1 1";
        QTest::newRow("format") << TranscriptionOptions::TimestampFormatKey << "#hh:mm:ss-d#"
                                << "0 #hh:mm:ss-d# 0 1 1";
        QTest::newRow("format garbage") << TranscriptionOptions::TimestampFormatKey << "hh:mm"
                                        << "0 [hh:mm:ss] 0 1 1";
        QTest::newRow("offset") << TranscriptionOptions::TimestampOffsetKey << "5400.5"
                                << "0 [hh:mm:ss] 5400.5 1 1";
        QTest::newRow("offset garbage") << TranscriptionOptions::TimestampOffsetKey << "1e99"
                                        << "0 [hh:mm:ss] 0 1 1";
        QTest::newRow("resume off") << TranscriptionOptions::ResumeKey << "0"
                                    << "0 [hh:mm:ss] 0 0 1";
        QTest::newRow("resume garbage") << TranscriptionOptions::ResumeKey << "no"
                                        << "0 [hh:mm:ss] 0 1 1";
        QTest::newRow("remember off") << TranscriptionOptions::RememberRateKey << "0"
                                      << "0 [hh:mm:ss] 0 1 0";
    }
    void storedValues() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, loaded);
        Store(key, value);
        const TranscriptionOptions options = TranscriptionOptions::Load();
        QCOMPARE(
            QStringList({QString::number(options.backstepSeconds),
                         Timestamp::Pattern(options.timestampFormat),
                         QString::number(options.timestampOffsetSeconds),
                         QString::number(options.resume), QString::number(options.rememberRate)})
                .join(' '),
            loaded);
    }

    void lastRateOnlyFromTheList() {
        QCOMPARE(TranscriptionOptions::LastRate(), std::nullopt);
        QVERIFY(TranscriptionOptions::KeepRate("1.15"));
        QCOMPARE(TranscriptionOptions::LastRate(), "1.15");
        Store(TranscriptionOptions::LastRateKey, "1.17");
        QCOMPARE(TranscriptionOptions::LastRate(), std::nullopt);
    }

    void applyAndOkStoreAndApply() {
        Store(TranscriptionOptions::BackstepKey, "2");
        Open();
        QVERIFY(!dialog_->isModal());
        QCOMPARE(Control<QDoubleSpinBox>("spnBackstep")->value(), 2.0);
        QSignalSpy applied(dialog_.data(), &frmTranscriptionSettings::OptionsApplied);
        auto* apply = Control<QPushButton>("cmdApply");
        QVERIFY(!apply->isEnabled());
        auto* formats = Control<QComboBox>("cmbTimestampFormat");
        formats->setCurrentIndex(formats->findText("[hh:mm:ss.d]"));
        Control<QDoubleSpinBox>("spnTimestampOffset")->setValue(3600);
        QVERIFY(apply->isEnabled());
        QVERIFY(Control<QLabel>("lblTimestampExample")->text().startsWith("[02:02:03.4]"));
        QTest::mouseClick(apply, Qt::LeftButton);
        QVERIFY(!apply->isEnabled());
        QCOMPARE(applied.size(), 1);
        QCOMPARE(Stored(TranscriptionOptions::TimestampFormatKey), "[hh:mm:ss.d]");
        QCOMPARE(Stored(TranscriptionOptions::TimestampOffsetKey), "3600.0");

        Control<QDoubleSpinBox>("spnBackstep")->setValue(0.5);
        Control<QCheckBox>("chkResume")->setChecked(false);
        QTest::mouseClick(Control<QPushButton>("cmdOK"), Qt::LeftButton);
        QTRY_VERIFY(dialog_.isNull());
        QCOMPARE(applied.size(), 2);
        const auto options = applied.at(1).at(0).value<TranscriptionOptions>();
        QCOMPARE(options.backstepSeconds, 0.5);
        QVERIFY(!options.resume);
        QCOMPARE(TranscriptionOptions::Load().backstepSeconds, 0.5);
        QVERIFY(!TranscriptionOptions::Load().resume);
    }

    void cancelStoresNothing() {
        Open();
        QSignalSpy applied(dialog_.data(), &frmTranscriptionSettings::OptionsApplied);
        Control<QCheckBox>("chkRememberRate")->setChecked(false);
        QTest::mouseClick(Control<QPushButton>("cmdCancel"), Qt::LeftButton);
        QTRY_VERIFY(dialog_.isNull());
        QCOMPARE(applied.size(), 0);
        QVERIFY(TranscriptionOptions::Load().rememberRate);
    }
};

QTEST_MAIN(TestFrmTranscriptionSettings)
#include "test_frmTranscriptionSettings.moc"
