#include "frmAbout.h"
#include "mod_RegistryAPI.h"
#include "support/StoredSettings.h"

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// A failed QVERIFY returns from this helper only: the test is marked as failed, but the caller
// carries on.
void WriteText(const QString& path, const QByteArray& text, bool executable = false) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // Adds to the permissions the file was created with; without the execute bit the script could
    // not be started as a program.
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

class TestFrmAbout : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    // Takes its path from dir_, so dir_ must stay declared first.
    const StoredSettings::OwnFile settings_{dir_.filePath(QStringLiteral("Corvane Software.conf"))};
    QString registry_;
    QString bin_;

    // A stand-in System Information program that leaves a marker file behind.
    QString MarkerProgram(const QString& path) {
        // The same path is deleted by init and watched by sysInfo, so the name must agree in all
        // three places.
        const QString marker = dir_.filePath(QStringLiteral("started"));
        // touch is named by its full path because PATH holds nothing but the test's own bin
        // folder. The quotes keep a folder name with spaces in one piece.
        WriteText(path, "#!/bin/sh\n/usr/bin/touch '" + marker.toUtf8() + "'\n", true);
        return marker;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        registry_ = dir_.filePath(QStringLiteral("registry.ini"));
        bin_ = dir_.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin_));
        // PATH is replaced, not extended: a tool installed on the machine would otherwise be
        // started in the case that expects nothing anywhere.
        qputenv("PATH", bin_.toUtf8());
        // Stored once for the whole run; init removes the registry file but leaves this setting
        // that points to it.
        QVERIFY(mod_RegistryAPI::SaveSettingValue(mod_RegistryAPI::ApplicationName,
                                                  mod_RegistryAPI::SectionName,
                                                  QStringLiteral("System Registry File"),
                                                  registry_));
    }
    void init() {
        // This may be a plain file or the FIFO of sysInfo; removing the name works for both
        // without opening it.
        QFile::remove(registry_);
        QDir(bin_).removeRecursively();
        QDir().mkpath(bin_);
        QFile::remove(dir_.filePath(QStringLiteral("started")));
    }

    void labels() {
        frmAbout about(nullptr);
        QCOMPARE(about.windowTitle(), QStringLiteral("About Auralis2000"));
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
                 QStringLiteral("Auralis2000"));
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
                 QStringLiteral("Version 1.0.0"));
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblDescription"))->text(),
                 QStringLiteral("Auralis 2000 Beta Review.  This is the first software package "
                                "of its kind to be COMPLETELY developed and tested under Windows "
                                "2000."));
        QVERIFY(about.findChild<QPushButton*>(QStringLiteral("cmdOK"))->isDefault());
        QCOMPARE(about.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->text(),
                 QStringLiteral("&System Info..."));
        // A label without a picture returns a null pixmap, so this fails when the image did not
        // load.
        QVERIFY(!about.findChild<QLabel*>(QStringLiteral("picIcon"))->pixmap().isNull());
        QVERIFY(!about.findChild<QLabel*>(QStringLiteral("Picture1"))->pixmap().isNull());
    }

    void escCloses() {
        // Nothing here deletes the form: it must delete itself once closed, which turns the
        // QPointer null. The wait below lets the event loop carry out a deferred deletion.
        QPointer<frmAbout> about = new frmAbout(nullptr);
        about->show();
        QTest::keyClick(about, Qt::Key_Escape);
        QTRY_VERIFY(about.isNull());
    }

    void keyValues() {
        WriteText(registry_, "[Some\\Key]\n"
                             "Text=\"/usr/bin/x y\"\n"
                             "Plain=abc\n"
                             "Number=dword:0000001a\n"
                             "Negative=dword:ffffffff\n"
                             "Blob=hex:01,02\n"
                             "Empty=\n");
        const QString root = QStringLiteral("HKEY_LOCAL_MACHINE");
        QString value = QStringLiteral("kept");
        QVERIFY(frmAbout::GetKeyValue(root, "Some\\Key", "Text", value));
        QCOMPARE(value, QStringLiteral("/usr/bin/x y"));
        // The section is written [Some\Key], so the key is found whatever its case.
        QVERIFY(frmAbout::GetKeyValue(root, "some\\key", "Plain", value));
        QCOMPARE(value, QStringLiteral("abc"));
        // A dword is hexadecimal and comes back in decimal: 1a is 1 * 16 + 10 = 26.
        QVERIFY(frmAbout::GetKeyValue(root, "Some\\Key", "Number", value));
        QCOMPARE(value, QStringLiteral("26"));
        // Read as a signed 32-bit number, so ffffffff is -1 and not 4294967295.
        QVERIFY(frmAbout::GetKeyValue(root, "Some\\Key", "Negative", value));
        QCOMPARE(value, QStringLiteral("-1"));
        value = QStringLiteral("kept");
        // A value of another type counts as found, yet the caller's text stays as it was; true
        // alone does not mean that value was filled in.
        QVERIFY(frmAbout::GetKeyValue(root, "Some\\Key", "Blob", value));
        QCOMPARE(value, QStringLiteral("kept"));
        // An empty value is reported as a failure and also clears the text, unlike the hex value
        // above.
        QVERIFY(!frmAbout::GetKeyValue(root, "Some\\Key", "Empty", value));
        QCOMPARE(value, QString());
        QVERIFY(!frmAbout::GetKeyValue(root, "Some\\Key", "Missing", value));
        QVERIFY(!frmAbout::GetKeyValue(root, "Other\\Key", "Text", value));
        // The section names no root, and the same key and name under another root are not found.
        QVERIFY(!frmAbout::GetKeyValue("HKEY_CURRENT_USER", "Some\\Key", "Text", value));
    }

    void sysInfo_data() {
        QTest::addColumn<QString>("registry");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("started");
        const QString named = QStringLiteral("named-tool");
        QTest::newRow("nothing anywhere") << QString() << QString() << false;
        QTest::newRow("a known program on the PATH") << QString() << "hardinfo" << true;
        QTest::newRow("the file names the program")
            << "[SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\nPATH=%1\n" << named << true;
        QTest::newRow("the file names a missing program")
            << "[SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\nPATH=/no/such/tool\n"
            << QString() << false;
        // hardinfo is on the PATH here but must not start: an entry that is present and empty ends
        // the search, whereas a missing file lets it go on to the PATH.
        QTest::newRow("zero-length value")
            << "[SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\nPATH=\n" << "hardinfo"
            << false;
        // This entry names a folder, and the program is looked for in it under the fixed name
        // MSINFO32.EXE.
        QTest::newRow("tools location with the program")
            << "[SOFTWARE\\Microsoft\\Shared Tools Location]\nMSINFO=%2\n" << "MSINFO32.EXE"
            << true;
        QTest::newRow("tools location without the program")
            << "[SOFTWARE\\Microsoft\\Shared Tools Location]\nMSINFO=%2\n" << QString() << false;
        // A FIFO in place of the file is never opened (it would wait for a writer forever).
        QTest::newRow("the file is a FIFO") << "<fifo>" << "hardinfo" << true;
    }
    void sysInfo() {
        QFETCH(QString, registry);
        QFETCH(QString, program);
        QFETCH(bool, started);
        QString marker = dir_.filePath(QStringLiteral("started"));
        if (!program.isEmpty())
            marker = MarkerProgram(bin_ + QLatin1Char('/') + program);
        if (registry == QStringLiteral("<fifo>"))
            QCOMPARE(mkfifo(QFile::encodeName(registry_).constData(), 0600), 0);
        else if (!registry.isEmpty())
            WriteText(registry_,
                      registry.replace("%1", bin_ + "/" + program).replace("%2", bin_).toUtf8());
        frmAbout about(nullptr);
        about.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->click();
        // Looked up straight after the click, so the handler must show its box without blocking; a
        // box run with exec would keep the test from getting here.
        auto* box = about.findChild<QMessageBox*>(QStringLiteral("msgSysInfo"));
        if (started) {
            // The program is a separate process, so its marker may appear some time after the
            // click.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
            QVERIFY(!box);
        } else {
            QVERIFY(box);
            QCOMPARE(box->text(), QStringLiteral("System Information Is Unavailable At This Time"));
            QCOMPARE(box->standardButtons(), QMessageBox::Ok);
            QVERIFY(!QFile::exists(marker));
        }
    }
};

QTEST_MAIN(TestFrmAbout)
#include "test_frmAbout.moc"
