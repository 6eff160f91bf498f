#include "ActionTable.h"
#include "support/TransportTable.h"
#include "EvdevRecords.h"
#include "MediaPlayer.h"
#include "PedalOptions.h"
#include "PedalSupport.h"
#include "PlayerOptions.h"
#include "support/PcmWave.h"
#include "mod_RegistryAPI.h"
#include "support/StoredSettings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The pedal named by "Foot Pedal Device" as a FIFO, through PedalSupport and the action table,
// playing the real player (libmpv, "null" audio output) while the middle pedal is held.
namespace {

constexpr int WaitMs = 60000;

using StoredSettings::Store;

bool Write(int fd, const QByteArray& bytes) {
    return ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
}

} // namespace

class TestPedalDevice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void middlePedalPlaysWhileHeld() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const StoredSettings::OwnFile settings(folder.filePath("Corvane Software.conf"));
        const QString fifo = folder.filePath("pedal");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        Store(PlayerOptions::AudioOutputKey, PlayerOptions::NullOutput);
        Store(PedalOptions::DeviceKey, fifo);
        const QString wave = folder.filePath("memo.wav");
        QFile file(wave);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(PcmWave::Silence(30)) > 0);
        file.close();

        QWidget window;
        auto* player = new MediaPlayer(&window);
        player->SetFileName(wave);
        QTRY_VERIFY_WITH_TIMEOUT(player->Duration() > 0, WaitMs);
        TransportTable table(*player);
        PedalSupport support(table.actions, &window);
        support.Start();
        QSignalSpy problems(&support, &PedalSupport::Problem);
        window.show();

        // The FIFO has a reader once the pedal has been looked for.
        int writer = -1;
        QVERIFY(QTest::qWaitFor([&] {
            writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return writer >= 0;
        }));
        QVERIFY(Write(writer, EvdevRecords::VecButton(2, true)));
        QTRY_COMPARE_WITH_TIMEOUT(player->PlayState(), int(MediaPlayerControl::Playing), WaitMs);
        QVERIFY(Write(writer, EvdevRecords::VecButton(2, false)));
        QTRY_COMPARE_WITH_TIMEOUT(player->PlayState(), int(MediaPlayerControl::Paused), WaitMs);

        // Held when the writer goes: released, so playback pauses; the program goes on.
        QVERIFY(Write(writer, EvdevRecords::VecButton(2, true)));
        QTRY_COMPARE_WITH_TIMEOUT(player->PlayState(), int(MediaPlayerControl::Playing), WaitMs);
        ::close(writer);
        QTRY_COMPARE_WITH_TIMEOUT(player->PlayState(), int(MediaPlayerControl::Paused), WaitMs);
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.at(0).at(0).toString().contains("the input has ended"));
    }
};

QTEST_MAIN(TestPedalDevice)
#include "test_PedalDevice.moc"
