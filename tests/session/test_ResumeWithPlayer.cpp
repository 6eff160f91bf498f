/*
 * Runs the whole program twice on one recording and checks that the second run starts at the
 * position where the first ended. Settings and state are redirected into a temporary folder before
 * either program is built, so both share them and the user's own stay out of it. The position has
 * to be stored by the time the first program is destroyed at the end of its block.
 */
#include "AuralisProgram.h"
#include "MediaPlayer.h"
#include "PcmWave.h"
#include "PlayerOptions.h"
#include "VirtualKeys.h"
#include "mod_RegistryAPI.h"
#include "support/StoredSettings.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The real player, with the "null" audio output of the settings: a file is opened, jumped in and
// left with the program; opened again, it starts where it was left.
class TestResumeWithPlayer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void reopensWhereItWasLeft() {
        constexpr int WaitMs = 60000;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const StoredSettings::OwnFile settings(dir.filePath("config/Corvane Software.conf"));
        qputenv("XDG_STATE_HOME", dir.filePath("state").toUtf8());
        QVERIFY(mod_RegistryAPI::SaveSettingValue(
            mod_RegistryAPI::ApplicationName, mod_RegistryAPI::SectionName,
            PlayerOptions::AudioOutputKey, PlayerOptions::NullOutput));
        const QString memo = dir.filePath("memo.wav");
        QFile file(memo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(PcmWave::Silence(30));
        file.close();

        {
            auto* player = new MediaPlayer;
            AuralisProgram program(player, memo);
            // The jumps need a loaded file, which a known duration shows.
            QTRY_VERIFY_WITH_TIMEOUT(player->Duration() > 0, WaitMs);
            QSignalSpy jumps(player, &MediaPlayerControl::PositionChanged);
            // Three jumps of the default 4 s lead from 0 to 12, clear of the first 5 s, where
            // nothing is resumed.
            for (int i = 0; i < 3; ++i)
                program.RunHotkey(VirtualKeys::VK_F11);
            QTRY_VERIFY_WITH_TIMEOUT(!jumps.isEmpty() && jumps.last().at(1).toDouble() == 12.0,
                                     WaitMs);
        }

        auto* player = new MediaPlayer;
        AuralisProgram program(player, memo);
        // Connected after the program is built, so the jump to 12 has to arrive later, from the
        // event loop.
        QSignalSpy jumps(player, &MediaPlayerControl::PositionChanged);
        QTRY_VERIFY_WITH_TIMEOUT(!jumps.isEmpty() && jumps.last().at(1).toDouble() == 12.0, WaitMs);
        QCOMPARE(player->CurrentPosition(), 12.0);
    }
};

QTEST_MAIN(TestResumeWithPlayer)
#include "test_ResumeWithPlayer.moc"
