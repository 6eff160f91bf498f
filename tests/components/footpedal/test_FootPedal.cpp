/*
 * Tests pedal input at three levels: evdev bytes fed to an EvdevStream, the button lookup of
 * PedalButtons, and a FootPedal started on a path. Presses and releases are noted as "+Left" and
 * "-Left" in one list, so their order is checked along with their number. The stream tests run
 * until the input ends, since a pedal still held at that point must be released then. One more
 * test compares the udev rules file with the list of known pedals.
 */
#include "EvdevRecords.h"
#include "EvdevStream.h"
#include "FootPedal.h"
#include "PedalButtons.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// The pedal reader on recorded evdev streams replayed through a pipe, a FIFO or a file: no input
// device is needed.
namespace {

using namespace EvdevRecords;

// The enum value is the index, so the names must stay in the order of the Pedal values, and a new
// value needs a name here.
QString Name(Pedal pedal) {
    static const QStringList names{"Left", "Middle", "Right"};
    return names[static_cast<int>(pedal)];
}

// Bytes written into a pipe and not yet read.
int Unread(int fd) {
    int bytes = 0;
    // The -1 for a failed call can never equal the 0 that streams() waits for, so a failure is not
    // taken for an empty pipe.
    return ::ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

QByteArray Garbage(int size) {
    return QByteArray(size, '\xff');
}

} // namespace

class TestFootPedal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row holds the chunks to write, the changes expected in order, a part of the reason
    // given with Ended, and a part of the single problem expected, empty when there must be none.
    void streams_data() {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("problem");

        const QString ended = "the input has ended";
        QTest::newRow("each pedal pressed and released")
            << QList<QByteArray>{VecButton(1, true) + VecButton(1, false) + VecButton(2, true) +
                                 VecButton(2, false) + VecButton(3, true) + VecButton(3, false)}
            << QStringList{"+Left", "-Left", "+Middle", "-Middle", "+Right", "-Right"} << ended
            << "";
        // Both buttons share one frame, closed by a single Sync, and each key record follows its
        // own scan code. A reader that kept only the last key of a frame would lose Left here.
        QTest::newRow("chord pressed and released in one frame each")
            << QList<QByteArray>{Scan(0x90001) + Key(BTN_0, 1) + Scan(0x90003) + Key(BTN_2, 1) +
                                 Sync() + Scan(0x90001) + Key(BTN_0, 0) + Scan(0x90003) +
                                 Key(BTN_2, 0) + Sync()}
            << QStringList{"+Left", "+Right", "-Left", "-Right"} << ended << "";
        // KEY_F13 says nothing about the button's position. The scan code 0x90002 does: second
        // button, so Middle.
        QTest::newRow("remapped key code known by its scan code")
            << QList<QByteArray>{Scan(0x90002) + Key(KEY_F13, 1) + Sync() + Scan(0x90002) +
                                 Key(KEY_F13, 0) + Sync()}
            << QStringList{"+Middle", "-Middle"} << ended << "";
        // No release is written in this row. The "-Right" comes from the end of the input alone.
        QTest::newRow("no scan code, writer gone while held")
            << QList<QByteArray>{Key(BTN_2, 1) + Sync()} << QStringList{"+Right", "-Right"} << ended
            << "";
        // Value 2 is evdev's auto-repeat, neither a press nor a release. Left is never released by
        // the data, so its "-Left" comes last, when the input ends.
        QTest::newRow("auto-repeat ignored")
            << QList<QByteArray>{VecButton(1, true) + Key(BTN_0, 2) + Sync() + VecButton(3, true) +
                                 VecButton(3, false)}
            << QStringList{"+Left", "+Right", "-Right", "-Left"} << ended << "";
        const QByteArray pressRelease =
            VecButton(1, true) + VecButton(3, true) + VecButton(1, false) + VecButton(3, false);
        QList<QByteArray> split;
        // Ten bytes are less than one input record, so no chunk holds a whole one and the stream
        // must keep what it has until the rest arrives.
        for (qsizetype at = 0; at < pressRelease.size(); at += 10)
            split << pressRelease.mid(at, 10);
        QTest::newRow("records split across reads")
            << split << QStringList{"+Left", "+Right", "-Left", "-Right"} << ended << "";
        // After a drop, evdev events mean nothing until the next report. The press of BTN_1 sits
        // in the frame that is cut, and its release comes before the Sync, so Middle never shows
        // up. Left was reported earlier and stays held until the input ends.
        QTest::newRow("events dropped up to the next report, a pipe has no state to read")
            << QList<QByteArray>{VecButton(1, true) + Scan(0x90002) + Key(BTN_1, 1) + Dropped() +
                                 Key(BTN_1, 0) + Sync() + VecButton(3, true)}
            << QStringList{"+Left", "+Right", "-Left", "-Right"} << ended << "";
        // A key counts only once its frame is closed by a Sync. Without one there is no press, and
        // so no release at the end either.
        QTest::newRow("frame never reported")
            << QList<QByteArray>{Scan(0x90001) + Key(BTN_0, 1)} << QStringList{} << ended << "";
        QTest::newRow("record cut at the end")
            << QList<QByteArray>{VecButton(2, true) + Sync().left(10)}
            << QStringList{"+Middle", "-Middle"} << "ended in the middle of an event"
            << "";
        // Garbage ends the stream for good: the held Middle is released, and the valid press of
        // button 1 behind it must not be seen.
        QTest::newRow("garbage") << QList<QByteArray>{VecButton(2, true) + Garbage(48) +
                                                      VecButton(1, true)}
                                 << QStringList{"+Middle", "-Middle"} << "not pedal input"
                                 << "";
        // Key records without an end of frame would otherwise be kept without limit.
        QByteArray endless;
        for (int i = 0; i < 1000; ++i)
            endless += Key(BTN_0, i % 2);
        // The stream must give up inside the long frame. Neither its Sync nor the press of button
        // 1 after it may have an effect.
        QTest::newRow("frame that never ends")
            << QList<QByteArray>{VecButton(2, true) + endless + Sync() + VecButton(1, true)}
            << QStringList{"+Middle", "-Middle"} << "not pedal input" << "";
        // The unknown key is pressed and released, yet only one problem is expected, and Left must
        // still work in between. 44 is the value of KEY_Z.
        QTest::newRow("unknown buttons said once")
            << QList<QByteArray>{Key(KEY_Z, 1) + Sync() + VecButton(1, true) + Key(KEY_Z, 0) +
                                 Sync()}
            << QStringList{"+Left", "-Left"} << ended << "does not know (key code 44)";
    }
    void streams() {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, changes);
        QFETCH(QString, ending);
        QFETCH(QString, problem);

        int ends[2];
        // With O_NONBLOCK, a read from the empty pipe returns at once instead of stopping the
        // event loop that the test shares with the stream. A chunk too large for the pipe would
        // show up as a short write, not as a hang.
        QCOMPARE(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
        EvdevStream stream(ends[0], PedalButtons::ByButtonOrder(), "test");
        QStringList seen;
        connect(&stream, &EvdevStream::Changed, this, [&seen](Pedal pedal, bool pressed) {
            seen << (pressed ? "+" : "-") + Name(pedal);
        });
        QSignalSpy problems(&stream, &EvdevStream::Problem);
        QSignalSpy ended(&stream, &EvdevStream::Ended);
        for (const QByteArray& chunk : std::as_const(chunks)) {
            QCOMPARE(::write(ends[1], chunk.constData(), size_t(chunk.size())),
                     ssize_t(chunk.size()));
            // Each chunk is read on its own before the next is written.
            if (chunks.size() > 1)
                QTRY_COMPARE(Unread(ends[0]), 0);
        }
        ::close(ends[1]);
        // wait() counts only signals that arrive during the call. Rows whose data makes the stream
        // give up early must therefore stay a single chunk; with more, Ended could already come
        // while the loop above waits for the pipe to empty.
        QVERIFY(ended.wait());
        QCOMPARE(seen, changes);
        QVERIFY2(ended.at(0).at(0).toString().contains(ending),
                 qPrintable(ended.at(0).at(0).toString()));
        QVERIFY(stream.HasEnded());
        QVERIFY(stream.Pressed().isEmpty());
        QCOMPARE(problems.size(), problem.isEmpty() ? 0 : 1);
        if (!problem.isEmpty())
            QVERIFY2(problems.at(0).at(0).toString().contains(problem),
                     qPrintable(problems.at(0).at(0).toString()));
    }

    void keyboardTypePedalsUseTheirKeys() {
        // The test depends on this pedal staying in the list, since the result of the search is
        // used at once.
        const ButtonMap map = PedalButtons::FindKnownPedal(0x0c45, 0x7403)->buttons;
        QCOMPARE(PedalButtons::Identify(map, 0x70004, KEY_A), Pedal::Left);
        // Without a scan code the key code has to be enough: KEY_B gives Middle, while KEY_D below
        // gives no pedal.
        QCOMPARE(PedalButtons::Identify(map, std::nullopt, KEY_B), Pedal::Middle);
        QCOMPARE(PedalButtons::Identify(map, 0x70007, KEY_NEXTSONG), Pedal::Right);
        QCOMPARE(PedalButtons::Identify(map, std::nullopt, KEY_D), std::nullopt);
    }

    // Every pedal the program looks for is one the udev rule gives the typist access to.
    void udevRuleCoversEveryKnownPedal() {
        QFile rules(AURALIS_PEDAL_RULES);
        QVERIFY(rules.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(rules.readAll());
        // Access is to come from the uaccess tag, which serves the user at the active seat. A MODE
        // entry would set the permissions of the device for others too.
        QVERIFY(!text.contains("MODE"));
        for (const KnownPedal& pedal : PedalButtons::KnownPedals()) {
            // udev compares the ids as text, so they must be four lower-case hex digits: 0x0c45
            // becomes "c45" and then "0c45". The newline at the end makes sure that nothing
            // follows on the line.
            const QString line =
                QString("SUBSYSTEM==\"input\", KERNEL==\"event*\", "
                        "ATTRS{idVendor}==\"%1\", ATTRS{idProduct}==\"%2\", "
                        "TAG+=\"uaccess\"\n")
                    .arg(QString::number(pedal.vendorId, 16).rightJustified(4, '0'),
                         QString::number(pedal.productId, 16).rightJustified(4, '0'));
            QVERIFY2(text.contains(line), qPrintable(line));
        }
    }

    void devicePathsThatCannotBeRead_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing") << "/nonexistent/pedal"
                                 << "no such file";
        QTest::newRow("folder") << "/"
                                << "not an input device, a FIFO or a file";
        QTest::newRow("other device") << "/dev/null"
                                      << "is not an input device";
    }
    void devicePathsThatCannotBeRead() {
        QFETCH(QString, path);
        QFETCH(QString, problem);
        FootPedal pedal;
        QSignalSpy problems(&pedal, &FootPedalSource::Problem);
        pedal.Start(path);
        // No event loop runs after Start, so the problem must be reported before Start returns.
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.at(0).at(0).toString().contains(problem),
                 qPrintable(problems.at(0).at(0).toString()));
        // A path that cannot be read still has its entry, named by the path and carrying the same
        // text as the signal.
        QCOMPARE(pedal.Devices().size(), 1);
        QCOMPARE(pedal.Devices().at(0).name, path);
        QCOMPARE(pedal.Devices().at(0).problem, problems.at(0).at(0).toString());
    }

    // A FIFO is read once a writer comes; a file at once. Either way reading stops at the end and
    // what was held is released.
    void devicePathIsRead_data() {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("FIFO") << true;
        QTest::newRow("file") << false;
    }
    void devicePathIsRead() {
        QFETCH(bool, fifo);
        QTemporaryDir folder;
        const QString path = folder.filePath("pedal");
        const QByteArray press = VecButton(2, true);
        if (fifo) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            // The file is closed at the end of this block, which writes out the press before the
            // pedal opens the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(press);
        }
        FootPedal pedal;
        QStringList seen;
        connect(&pedal, &FootPedalSource::PedalPressed, this,
                [&seen](Pedal pressed) { seen << "+" + Name(pressed); });
        connect(&pedal, &FootPedalSource::PedalReleased, this,
                [&seen](Pedal released) { seen << "-" + Name(released); });
        QSignalSpy problems(&pedal, &FootPedalSource::Problem);
        pedal.Start(path);
        // A FIFO without a writer is no problem yet, and the end of the file must not be reported
        // from within Start, or the wait below would miss it.
        QCOMPARE(problems.size(), 0);
        if (fifo) {
            // Opening a FIFO for writing blocks until a reader has it open, so this must come
            // after Start.
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
            QVERIFY(writer >= 0);
            QCOMPARE(::write(writer, press.constData(), size_t(press.size())),
                     ssize_t(press.size()));
            QTRY_COMPARE(seen, QStringList{"+Middle"});
            QCOMPARE(pedal.Devices().at(0).pressed, QList<Pedal>{Pedal::Middle});
            ::close(writer);
        }
        QVERIFY(problems.wait());
        // The data holds only the press; the release follows from the end of the input.
        QCOMPARE(seen, (QStringList{"+Middle", "-Middle"}));
        QVERIFY(problems.at(0).at(0).toString().contains("the input has ended"));
        QCOMPARE(pedal.Devices().at(0).problem, problems.at(0).at(0).toString());
        QVERIFY(pedal.Devices().at(0).pressed.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFootPedal)
#include "test_FootPedal.moc"
