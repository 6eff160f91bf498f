// Where the video window first opens: the arithmetic at its edges, and the window itself on two
// screens of the offscreen platform (1280x800 and 1920x1080 to its right), beside a main window on
// either, or where the typist kept it.
#include "FakeMediaPlayer.h"
#include "SettingsAccess.h"
#include "VideoPlace.h"
#include "VideoSettings.h"
#include "frmVideo.h"
#include "support/StoredSettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

class TestVideoPlace : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    const StoredSettings::OwnFile settings_{dir_.filePath(QStringLiteral("Corvane Software.conf"))};

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QCOMPARE(QGuiApplication::screens().size(), 2);
    }

    void init() {
        QVERIFY(SettingsSchema::Batch().Set(VideoSettings::VideoWindow, QString()).Save());
    }

    // A 640x360 window (no smaller than 320x180) beside the main window on a 1280x800 screen.
    void besideTheMainWindow_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QRect>("place");
        const QRect screen(0, 0, 1280, 800);
        QTest::newRow("room on the right")
            << screen << QRect(0, 0, 600, 500) << QRect(600, 0, 640, 360);
        QTest::newRow("room on the left only")
            << screen << QRect(700, 100, 580, 500) << QRect(60, 100, 640, 360);
        QTest::newRow("left before below")
            << screen << QRect(700, 0, 580, 300) << QRect(60, 0, 640, 360);
        QTest::newRow("level with its top, raised to fit")
            << screen << QRect(0, 600, 600, 200) << QRect(600, 440, 640, 360);
        QTest::newRow("whole below before shrunk beside")
            << screen << QRect(200, 0, 880, 300) << QRect(200, 300, 640, 360);
        QTest::newRow("largest shrunk: below")
            << screen << QRect(0, 0, 900, 500) << QRect(0, 500, 533, 300);
        QTest::newRow("largest shrunk: right")
            << screen << QRect(0, 0, 900, 700) << QRect(900, 0, 380, 213);
        QTest::newRow("fills the screen: smallest in the corner")
            << screen << screen << QRect(960, 620, 320, 180);
        QTest::newRow("partly off the screen")
            << screen << QRect(-300, -50, 700, 500) << QRect(400, 0, 640, 360);
        QTest::newRow("second screen") << QRect(1280, 0, 1920, 1080) << QRect(1400, 100, 800, 600)
                                       << QRect(2200, 100, 640, 360);
    }
    void besideTheMainWindow() {
        QFETCH(QRect, area);
        QFETCH(QRect, main);
        QFETCH(QRect, place);
        QCOMPARE(VideoPlace::Beside(area, main, QSize(640, 360), QSize(320, 180)), place);
    }

    // The window opens on the main window's screen without covering it, at its usual size; a
    // place kept from before is kept, even over the main window; a garbled one counts as none.
    void opensBesideTheMainWindow_data() {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("kept");
        QTest::newRow("first screen") << 0 << QString();
        QTest::newRow("second screen") << 1 << QString();
        QTest::newRow("garbled place kept") << 1 << QStringLiteral("not a place");
        QTest::newRow("place kept") << 0 << QStringLiteral("over the main window");
    }
    void opensBesideTheMainWindow() {
        QFETCH(int, screen);
        QFETCH(QString, kept);
        const QRect area = QGuiApplication::screens().at(screen)->availableGeometry();
        const QRect keptPlace(area.topLeft() + QPoint(50, 60), QSize(500, 300));
        const bool placeKept = kept == QStringLiteral("over the main window");
        if (placeKept) {
            QWidget before;
            before.setGeometry(keptPlace);
            kept = QString::fromLatin1(before.saveGeometry().toBase64());
        }
        QVERIFY(SettingsSchema::Batch().Set(VideoSettings::VideoWindow, kept).Save());
        QWidget main;
        main.setGeometry(QRect(area.topLeft() + QPoint(20, 30), QSize(500, 400)));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        FakeMediaPlayer player;
        frmVideo window(player);
        window.KeepClearOf(main);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.screen(), QGuiApplication::screens().at(screen));
        if (placeKept) {
            QCOMPARE(window.geometry(), keptPlace);
            return;
        }
        QVERIFY(area.contains(window.frameGeometry()));
        QVERIFY(!window.frameGeometry().intersects(main.frameGeometry()));
        QCOMPARE(window.size(), QSize(640, 360));
    }
};

QTEST_MAIN(TestVideoPlace)
#include "test_VideoPlace.moc"
