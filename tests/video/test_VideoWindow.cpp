// The video window over the real player: a generated clip whose picture is one known colour per
// second is shown, from a file and over http, and the view's own pixels are read after seeks; the
// same clip with a video track no decoder can read; the hardware decoding setting in the engine;
// the picture through Always on Top.
#include "LoopbackHttpServer.h"
#include "MediaPlayer.h"
#include "PlayerSettings.h"
#include "SettingsAccess.h"
#include "VideoSettings.h"
#include "frmVideo.h"
#include "support/PcmWave.h"
#include "support/StoredSettings.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocalSocket>
#include <QMenu>
#include <QOpenGLWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

constexpr int WaitMs = 20000;

struct Second {
    const char* name;
    QColor colour;
};
const QList<Second> Seconds{{"red", QColor(255, 0, 0)},
                            {"lime", QColor(0, 255, 0)},
                            {"blue", QColor(0, 0, 255)},
                            {"white", QColor(255, 255, 255)}};

bool Near(const QColor& a, const QColor& b) {
    constexpr int Tolerance = 40;
    return qAbs(a.red() - b.red()) < Tolerance && qAbs(a.green() - b.green()) < Tolerance &&
           qAbs(a.blue() - b.blue()) < Tolerance;
}

} // namespace

class TestVideoWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    const StoredSettings::OwnFile settings_{dir_.filePath(QStringLiteral("Corvane Software.conf"))};
    QString clip_;
    QString broken_;
    LoopbackHttpServer server_;

    static QList<QPair<QByteArray, QByteArray>> Quiet() {
        return {{"ao", "null"}, {"ao-null-untimed", "yes"}};
    }

    // The views of the picture: OpenGL windows put into widgets, in the order they were made.
    static QList<QOpenGLWindow*> Views() {
        QList<QOpenGLWindow*> views;
        for (QWindow* window : QGuiApplication::allWindows())
            if (auto* view = qobject_cast<QOpenGLWindow*>(window))
                views.append(view);
        return views;
    }

    // The view of the picture on the screen.
    static QOpenGLWindow* View() {
        for (QOpenGLWindow* view : Views())
            if (view->isExposed())
                return view;
        return nullptr;
    }

    // The colour in the middle of the picture as the view shows it now.
    static QColor Middle() {
        QOpenGLWindow* view = View();
        if (view == nullptr)
            return {};
        const QImage frame = view->grabFramebuffer();
        if (frame.isNull())
            return {};
        return frame.pixelColor(frame.width() / 2, frame.height() / 2);
    }

    static void Load(MediaPlayer& player, const QString& name) {
        QSignalSpy opened(&player, &MediaPlayerControl::DurationChanged);
        player.SetFileName(name);
        QVERIFY(opened.wait(WaitMs));
    }

    // Chooses Always on Top in the window's context menu, as the typist does.
    static void ChooseAlwaysOnTop(frmVideo& window) {
        QMetaObject::invokeMethod(
            &window,
            [] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu != nullptr);
                menu->setActiveAction(menu->findChild<QAction*>(QStringLiteral("mnuVideoOnTop")));
                QTest::keyClick(menu, Qt::Key_Return);
            },
            Qt::QueuedConnection);
        QContextMenuEvent event(QContextMenuEvent::Mouse, window.rect().center(),
                                window.mapToGlobal(window.rect().center()));
        QApplication::sendEvent(&window, &event);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        clip_ = dir_.filePath(QStringLiteral("colours.mkv"));
        QStringList arguments{QStringLiteral("-v"), QStringLiteral("error")};
        QString chain;
        for (qsizetype i = 0; i < Seconds.size(); ++i) {
            arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                      << QStringLiteral("color=c=%1:s=160x90:r=10:d=1")
                             .arg(QLatin1String(Seconds[i].name));
            chain += QStringLiteral("[%1:v]").arg(i);
        }
        chain += QStringLiteral("concat=n=%1:v=1[v]").arg(Seconds.size());
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=f=440:d=%1").arg(Seconds.size())
                  << QStringLiteral("-filter_complex") << chain << QStringLiteral("-map")
                  << QStringLiteral("[v]") << QStringLiteral("-map")
                  << QStringLiteral("%1:a").arg(Seconds.size()) << QStringLiteral("-c:v")
                  << QStringLiteral("mpeg4") << QStringLiteral("-q:v") << QStringLiteral("2")
                  << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le") << clip_;
        QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"), arguments), 0);
        // The same clip with its video track declared in a format no decoder knows.
        QFile clip(clip_);
        QVERIFY(clip.open(QIODevice::ReadOnly));
        QByteArray bytes = clip.readAll();
        const QByteArray codec("V_MPEG4/ISO/ASP");
        QVERIFY(bytes.count(codec) == 1);
        bytes.replace(codec, QByteArray("V_AURALIS/NONE!"));
        broken_ = dir_.filePath(QStringLiteral("broken.mkv"));
        QFile broken(broken_);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        QCOMPARE(broken.write(bytes), bytes.size());
        QVERIFY(clip.seek(0));
        LoopbackHttpServer::Options seekable;
        seekable.ranges = true;
        QVERIFY(server_.Start());
        server_.Serve(QStringLiteral("/colours.mkv"), clip.readAll(), seekable);
    }

    // Each second's colour after a seek into it, at two rates, of a file and of a stream;
    // closing stops the picture and showing again brings it back.
    void showsTheColourOfEachSecond_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("file") << clip_;
        QTest::newRow("http stream") << server_.Url(QStringLiteral("/colours.mkv")).toString();
    }
    void showsTheColourOfEachSecond() {
        QFETCH(QString, name);
        MediaPlayer player(nullptr, Quiet());
        Load(player, name);
        QTRY_VERIFY_WITH_TIMEOUT(player.HasVideo(), WaitMs);
        frmVideo window(player);
        window.SetFileName(name);
        QCOMPARE(window.windowTitle(), QStringLiteral("colours.mkv - Video - Auralis 2000"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (double rate : {1.0, 0.6}) {
            player.SetRate(rate);
            for (qsizetype i = Seconds.size() - 1; i >= 0; --i) {
                QSignalSpy seeked(&player, &MediaPlayerControl::PositionChanged);
                player.SetCurrentPosition(static_cast<double>(i) + 0.5);
                QVERIFY(seeked.wait(WaitMs));
                QTRY_VERIFY2_WITH_TIMEOUT(Near(Middle(), Seconds[i].colour),
                                          qPrintable(QStringLiteral("%1 at rate %2: %3")
                                                         .arg(QLatin1String(Seconds[i].name))
                                                         .arg(rate)
                                                         .arg(Middle().name())),
                                          WaitMs);
            }
        }
        window.hide();
        QVERIFY(View() == nullptr);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(Near(Middle(), Seconds[0].colour), WaitMs);
    }

    // A video track that cannot be decoded: the sound plays to the end, and the window says why
    // there is no picture, whether it was shown before the file was loaded or after; the next
    // file's picture shows again.
    void undecodablePictureLetsTheSoundPlay_data() {
        QTest::addColumn<bool>("shownFirst");
        QTest::newRow("shown before loading") << true;
        QTest::newRow("shown after loading") << false;
    }
    void undecodablePictureLetsTheSoundPlay() {
        QFETCH(bool, shownFirst);
        MediaPlayer player(nullptr, Quiet());
        frmVideo window(player);
        if (shownFirst) {
            Load(player, clip_);
            window.show();
            QTRY_VERIFY_WITH_TIMEOUT(Near(Middle(), Seconds[0].colour), WaitMs);
        }
        Load(player, broken_);
        QVERIFY(player.HasVideo());
        window.show();
        auto* message = window.findChild<QLabel*>(QStringLiteral("lblVideoMessage"));
        QTRY_VERIFY_WITH_TIMEOUT(message->isVisible(), WaitMs);
        QVERIFY2(message->text().startsWith(
                     QStringLiteral("The picture of this file cannot be shown: ")),
                 qPrintable(message->text()));
        QSignalSpy ended(&player, &MediaPlayerControl::EndOfStream);
        player.Play();
        QVERIFY(ended.wait(WaitMs));
        QCOMPARE(ended.first().first().toInt(), int(MediaPlayer::ReachedEnd));
        Load(player, clip_);
        QTRY_VERIFY_WITH_TIMEOUT(Near(Middle(), Seconds[0].colour), WaitMs);
    }

    // The stored setting reaches the engine as its hwdec option, read back from the engine
    // itself through its command socket.
    void hardwareDecodingFollowsTheSetting_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("hwdec");
        QTest::newRow("off") << false << QStringLiteral("no");
        QTest::newRow("on") << true << QStringLiteral("auto-safe");
    }
    void hardwareDecodingFollowsTheSetting() {
        QFETCH(bool, on);
        QFETCH(QString, hwdec);
        QVERIFY(SettingsSchema::Batch().Set(PlayerSettings::VideoHardwareDecoding, on).Save());
        const QString socketName = dir_.filePath(QStringLiteral("engine.socket"));
        auto options = Quiet();
        options.append({"input-ipc-server", socketName.toUtf8()});
        MediaPlayer player(nullptr, options);
        Load(player, clip_);
        QLocalSocket socket;
        socket.connectToServer(socketName);
        QVERIFY(socket.waitForConnected(WaitMs));
        socket.write("{\"command\": [\"get_property\", \"hwdec\"]}\n");
        QJsonObject reply;
        while (!reply.contains(QStringLiteral("error"))) {
            QVERIFY(socket.canReadLine() || socket.waitForReadyRead(WaitMs));
            if (socket.canReadLine())
                reply = QJsonDocument::fromJson(socket.readLine()).object();
        }
        QCOMPARE(reply.value(QStringLiteral("data")).toString(), hwdec);
        QVERIFY(SettingsSchema::Batch().Set(PlayerSettings::VideoHardwareDecoding, false).Save());
    }

    // The engine ending by itself (told to quit over its command socket) while the picture plays:
    // the view lets go of it first, or libmpv aborts the program; the window then says that no
    // picture can be shown. The second row first makes a view that is released before its first
    // paint (the window's own view replaces it) and shows it once the window's view has gone: it
    // must make no renderer, which the player no longer knows of and the engine's end would
    // outlive.
    void engineQuittingByItself_data() {
        QTest::addColumn<bool>("releasedView");
        QTest::newRow("picture playing") << false;
        QTest::newRow("view released before its first paint, then shown") << true;
    }
    void engineQuittingByItself() {
        QFETCH(bool, releasedView);
        const QString socketName = dir_.filePath(QStringLiteral("quit.socket"));
        auto options = Quiet();
        options.append({"input-ipc-server", socketName.toUtf8()});
        MediaPlayer player(nullptr, options);
        Load(player, clip_);
        QTRY_VERIFY_WITH_TIMEOUT(player.HasVideo(), WaitMs);
        std::unique_ptr<QWidget> released(releasedView ? player.CreateVideoView(nullptr) : nullptr);
        frmVideo window(player);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(Near(Middle(), Seconds[0].colour), WaitMs);
        player.Play();
        if (releasedView) {
            window.hide();
            released->show();
            QVERIFY(QTest::qWaitForWindowExposed(released.get()));
            QCOMPARE(Views().size(), 1);
            const QImage frame = Views().first()->grabFramebuffer();
            QCOMPARE(frame.pixelColor(frame.width() / 2, frame.height() / 2), QColor(Qt::black));
        }
        QLocalSocket socket;
        socket.connectToServer(socketName);
        QVERIFY(socket.waitForConnected(WaitMs));
        socket.write("{\"command\": [\"quit\"]}\n");
        QTRY_COMPARE_WITH_TIMEOUT(player.StatusText(),
                                  QStringLiteral("The player engine has stopped"), WaitMs);
        window.hide();
        window.show();
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblVideoMessage"))->text(),
                 QStringLiteral("The player is not ready to show a picture."));
    }

    // Turning Always on Top on and off, through the window's context menu, keeps the picture (a
    // native window made anew lost it for good), in a window and in full screen, paused and
    // playing on; the choice reaches the native window and is stored.
    void pictureStaysThroughAlwaysOnTop_data() {
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("playing");
        QTest::newRow("window, paused") << false << false;
        QTest::newRow("window, playing") << false << true;
        QTest::newRow("full screen, playing") << true << true;
    }
    void pictureStaysThroughAlwaysOnTop() {
        QFETCH(bool, fullScreen);
        QFETCH(bool, playing);
        QVERIFY(SettingsSchema::Batch().Set(VideoSettings::VideoOnTop, false).Save());
        MediaPlayer player(nullptr, Quiet());
        Load(player, clip_);
        QTRY_VERIFY_WITH_TIMEOUT(player.HasVideo(), WaitMs);
        frmVideo window(player);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (fullScreen)
            QTest::keyClick(&window, Qt::Key_Return, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(Near(Middle(), Seconds[0].colour), WaitMs);
        if (playing) {
            player.SetRate(0.6);
            player.Play();
        }
        for (bool onTop : {true, false}) {
            ChooseAlwaysOnTop(window);
            QCOMPARE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
            QCOMPARE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), onTop);
            QCOMPARE(SettingsSchema::Read(VideoSettings::VideoOnTop), onTop);
            QCOMPARE(window.isFullScreen(), fullScreen);
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            if (!playing) {
                QTRY_VERIFY2_WITH_TIMEOUT(Near(Middle(), Seconds[0].colour),
                                          qPrintable(Middle().name()), WaitMs);
                continue;
            }
            // Playing, the picture must move on to the next second's colour.
            const int next = static_cast<int>(player.CurrentPosition()) + 1;
            QVERIFY(next < Seconds.size());
            QTRY_VERIFY2_WITH_TIMEOUT(Near(Middle(), Seconds[next].colour),
                                      qPrintable(Middle().name()), WaitMs);
        }
    }

    // A file of sound only has no picture: the window says so and draws nothing.
    void soundOnlyHasNoPicture() {
        const QString wave = dir_.filePath(QStringLiteral("memo.wav"));
        QFile file(wave);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(PcmWave::Silence(2));
        file.close();
        MediaPlayer player(nullptr, Quiet());
        Load(player, wave);
        QVERIFY(!player.HasVideo());
        frmVideo window(player);
        window.show();
        QVERIFY(View() == nullptr);
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblVideoMessage"))->text(),
                 QStringLiteral("This file has no picture."));
    }
};

QTEST_MAIN(TestVideoWindow)
#include "test_VideoWindow.moc"
