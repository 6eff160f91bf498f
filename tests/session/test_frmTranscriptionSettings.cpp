/*
 * Checks how transcription options and key choices travel between the settings file, the loaded
 * TranscriptionOptions, the keys handed to the hook and the settings dialog. The table-driven
 * tests store one raw text, load the options and compare them as one joined string. The dialog
 * tests store first, then open the dialog, work its controls by object name and read the file
 * back. The settings file is removed before each test, so whatever a test does not store loads as
 * its default.
 */
#include "KeyChoiceTable.h"
#include "TranscriptionOptions.h"
#include "frmTranscriptionSettings.h"
#include "mod_RegistryAPI.h"
#include "support/StoredSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using StoredSettings::Store;
using StoredSettings::Stored;

// Every slot's key as stored, "|" between slots, "!" for a slot whose stored text is not used.
QString KeyTexts(const QList<KeyChoices::Choice>& choices) {
    // A problem is looked at before the key, so a refused slot reads "!" whatever key it holds,
    // and an empty text means a slot with no key and no problem. toString() gives the portable key
    // names, which do not change with the system's language.
    QStringList texts;
    for (const KeyChoices::Choice& choice : choices)
        texts << (!choice.problem.isEmpty()         ? QStringLiteral("!")
                  : choice.key == QKeyCombination() ? QString()
                                                    : QKeySequence(choice.key).toString());
    return texts.join('|');
}

// The texts of the newer actions' slots after the first ten (Go to Time, the loops, phrases,
// sound switches and the dictation list's), "|" before each; text in the one at index newer.
QString NewerSlots(int newer = -1, const QString& text = {}) {
    // Starts as one empty text for each slot after the first ten. The index counts from there, so
    // newer = 5 is slot 15 of the whole list, counted from 0, and it has to be below the list's
    // size.
    QStringList texts(KeyChoices::Slots().size() - 10);
    if (newer >= 0)
        texts[newer] = text;
    return '|' + texts.join('|');
}

} // namespace

class TestFrmTranscriptionSettings : public QObject {
    Q_OBJECT

private:
    // Declared before settings_, which takes its path from this directory while it is being built.
    QTemporaryDir config_;
    const StoredSettings::OwnFile settings_{config_.filePath("Corvane Software.conf")};
    // Turns null by itself when the dialog is destroyed. The tests for OK and Cancel wait for
    // that, and cleanup() can delete it again without harm.
    QPointer<frmTranscriptionSettings> dialog_;

    // Gives null when the dialog has no child of that type and object name, and the callers use
    // the result unchecked, so a renamed control has to be renamed here too.
    template <typename T> T* Control(const char* name) {
        return dialog_->findChild<T*>(QLatin1String(name));
    }
    // Settings a test wants to see in the controls have to be stored before this call. Waiting for
    // the window to be exposed makes sure it is on screen before mouse clicks are sent to it.
    void Open() {
        dialog_ = new frmTranscriptionSettings(nullptr);
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(config_.isValid()); }
    // Runs before each data row as well, so no row sees what the row before it stored.
    void init() { QFile::remove(config_.filePath("Corvane Software.conf")); }
    void cleanup() { delete dialog_; }

    // The loaded text holds backstep, timestamp format, offset, resume and remember rate, in that
    // order. With nothing stored it would be "0 [hh:mm:ss] 0 1 1", so a row differs from that only
    // in the value it stores.
    void storedValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("backstep") << TranscriptionOptions::BackstepKey << " 1.5 "
                                  << "1.5 [hh:mm:ss] 0 1 1";
        // 0.26 s is 2.6 tenths, which rounds to 3 and loads as 0.3.
        QTest::newRow("backstep rounded to tenths") << TranscriptionOptions::BackstepKey << "0.26"
                                                    << "0.3 [hh:mm:ss] 0 1 1";
        // A value out of range falls back to 0 and is not cut down to the largest one allowed.
        QTest::newRow("backstep too large") << TranscriptionOptions::BackstepKey << "11"
                                            << "0 [hh:mm:ss] 0 1 1";
        QTest::newRow("backstep negative") << TranscriptionOptions::BackstepKey << "-1"
                                           << "0 [hh:mm:ss] 0 1 1";
        // Qt's number parsing accepts "nan", so a successful conversion alone is not enough to
        // take the value.
        QTest::newRow("backstep garbage") << TranscriptionOptions::BackstepKey << "nan"
                                          << "0 [hh:mm:ss] 0 1 1";
        QTest::newRow("format") << TranscriptionOptions::TimestampFormatKey << "#hh:mm:ss-d#"
                                << "0 #hh:mm:ss-d# 0 1 1";
        QTest::newRow("format garbage") << TranscriptionOptions::TimestampFormatKey << "hh:mm"
                                        << "0 [hh:mm:ss] 0 1 1";
        QTest::newRow("offset") << TranscriptionOptions::TimestampOffsetKey << "5400.5"
                                << "0 [hh:mm:ss] 5400.5 1 1";
        // 1e99 is a valid double but no usable offset; it loads as 0, not as some largest offset.
        QTest::newRow("offset garbage") << TranscriptionOptions::TimestampOffsetKey << "1e99"
                                        << "0 [hh:mm:ss] 0 1 1";
        QTest::newRow("resume off") << TranscriptionOptions::ResumeKey << "0"
                                    << "0 [hh:mm:ss] 0 0 1";
        // Only a text that is understood changes the switch: "no" does not count as off, and
        // resume keeps its default of 1.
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

    // Slots: Play/Pause, its second key, Beginning, Rewind, Fast Forward, End, Copy Timestamp, Go
    // to Timestamp, Increase and Decrease Playrate; then the newer actions' slots.
    void storedKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("loaded");
        const QString defaults = "Pause|F7|F9|F10|F11|F12||||" + NewerSlots();
        // The null key tells storedKeys() to store nothing at all, which is a different case from
        // storing an empty text.
        QTest::newRow("nothing stored") << QString() << QString() << defaults;
        QTest::newRow("chosen") << "Key Rewind"
                                << "Ctrl+Alt+Left"
                                << "Pause|F7|F9|Ctrl+Alt+Left|F11|F12||||" + NewerSlots();
        QTest::newRow("any case and order") << "Key Copy Timestamp"
                                            << " shift+CTRL+k "
                                            << "Pause|F7|F9|F10|F11|F12|Ctrl+Shift+K|||" + NewerSlots();
        // An empty stored text is a choice of no key. It must not bring back the default, which is
        // F7 for this slot.
        QTest::newRow("none") << "Key Play Pause 2"
                              << ""
                              << "Pause||F9|F10|F11|F12||||" + NewerSlots();
        // A text that names no key marks the slot with a problem. The slot does not quietly go
        // back to its default F12.
        QTest::newRow("not a key") << "Key Go to End"
                                   << "Strg+Ende"
                                   << "Pause|F7|F9|F10|F11|!||||" + NewerSlots();
        // This parses as a sequence of two key presses, while a slot holds a single combination.
        QTest::newRow("two keys") << "Key Go to End"
                                  << "F5, F6"
                                  << "Pause|F7|F9|F10|F11|!||||" + NewerSlots();
        QTest::newRow("a modifier alone") << "Key Go to End"
                                          << "Ctrl"
                                          << "Pause|F7|F9|F10|F11|!||||" + NewerSlots();
        QTest::newRow("a typing key") << "Key Increase Playrate"
                                      << "A"
                                      << "Pause|F7|F9|F10|F11|F12|||!|" + NewerSlots();
        // Every program's copy, redo and close would stop working.
        QTest::newRow("copy") << "Key Copy Timestamp"
                              << "Ctrl+C"
                              << "Pause|F7|F9|F10|F11|F12|!|||" + NewerSlots();
        QTest::newRow("redo") << "Key Copy Timestamp"
                              << "Ctrl+Shift+Z"
                              << "Pause|F7|F9|F10|F11|F12|!|||" + NewerSlots();
        QTest::newRow("close window") << "Key Go to End"
                                      << "Alt+F4"
                                      << "Pause|F7|F9|F10|F11|!||||" + NewerSlots();
        // Rewind, the fourth slot, has F10 by default. The later slot is the one refused, and
        // Rewind keeps its key.
        QTest::newRow("a key of an earlier slot") << "Key Decrease Playrate"
                                                  << "F10"
                                                  << "Pause|F7|F9|F10|F11|F12||||!" + NewerSlots();
        QTest::newRow("a newer action") << "Key Next Phrase"
                                        << "Ctrl+Alt+N"
                                        << "Pause|F7|F9|F10|F11|F12||||" +
                                               NewerSlots(5, "Ctrl+Alt+N");
        // F9 is taken here only as the default of Beginning, with nothing stored for it, so
        // defaults count in the check for doubles too.
        QTest::newRow("a newer action with a transport key") << "Key Mark Done"
                                                             << "F9"
                                                             << "Pause|F7|F9|F10|F11|F12||||" +
                                                                    NewerSlots(17, "!");
        QTest::newRow("huge") << "Key Rewind" << QString(100'000, 'F')
                              << "Pause|F7|F9|!|F11|F12||||" + NewerSlots();
    }
    void storedKeys() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, loaded);
        if (!key.isEmpty())
            Store(key, value);
        QCOMPARE(KeyTexts(TranscriptionOptions::Load().keys), loaded);
    }

    // The transport keys on their own slots stay key codes, in the order the hook has always been
    // given them; any other key goes as a combination with its action.
    void hookKeysFromTheChoices() {
        // With the defaults untouched everything goes as key codes, and the list of chosen
        // combinations stays empty.
        const KeyChoices::Grabs defaults = KeyChoices::GrabsOf(KeyChoices::Defaults());
        QCOMPARE(defaults.virtualKeys, (QList<qint32>{19, 118, 120, 121, 122, 123}));
        QVERIFY(defaults.chosen.isEmpty());

        // Beginning and Rewind trade their default keys. Neither may be refused as a double, since
        // each key is given up by the slot that had it.
        Store("Key Go to Beginning", "F10");
        Store("Key Rewind", "F9");
        Store("Key Copy Timestamp", "Ctrl+Alt+Space");
        Store("Key Next Phrase", "Ctrl+Alt+N");
        const KeyChoices::Grabs swapped = KeyChoices::GrabsOf(KeyChoices::Load());
        // 120 and 121, the codes of F9 and F10, drop out because those keys have left their own
        // slots; they come back below as combinations with an action's name.
        QCOMPARE(swapped.virtualKeys, (QList<qint32>{19, 118, 122, 123}));
        using Chosen = QPair<QKeyCombination, QString>;
        // The order is that of the slots, so the swapped pair comes before Copy Timestamp and Next
        // Phrase.
        QCOMPARE(swapped.chosen,
                 (QList<Chosen>{{QKeyCombination(Qt::Key_F10), "beginning"},
                                {QKeyCombination(Qt::Key_F9), "rewind"},
                                {Qt::CTRL | Qt::ALT | Qt::Key_Space, "copy-timestamp"},
                                {Qt::CTRL | Qt::ALT | Qt::Key_N, "next-phrase"}}));
    }

    // Click a row, press the key: taken unless refused with a message; Escape changes nothing.
    void chooseKeysInTheTable() {
        // Gives Go to End an unusable text, so that the table has a problem to show and Apply has
        // one to deal with.
        Store("Key Go to End", "Strg+Ende");
        Open();
        // Rows follow the order of the slots and column 1 shows the key: row 0 is Play/Pause, 3
        // Rewind, 5 Go to End and 6 Copy Timestamp.
        auto* table = Control<KeyChoiceTable>("tblKeys");
        QVERIFY(table->item(5, 1)->text().contains("not a key"));
        QSignalSpy choosing(dialog_.data(), &frmTranscriptionSettings::ChoosingKey);
        // Clicks the middle of the row's key cell, in viewport coordinates as visualItemRect()
        // gives them, then sends the key to the table. ChoosingKey has to come exactly once with
        // true for the click and once with false for the key, whether the key is taken, refused or
        // Escape. takeFirst() empties the spy, so each count stands for one step.
        const auto press = [&](int row, QKeyCombination key) {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              table->visualItemRect(table->item(row, 1)).center());
            QCOMPARE(choosing.size(), 1);
            QCOMPARE(choosing.takeFirst().at(0).toBool(), true);
            QTest::keyClick(table, key.key(), key.keyboardModifiers());
            QCOMPARE(choosing.size(), 1);
            QCOMPARE(choosing.takeFirst().at(0).toBool(), false);
        };
        // Gives the text of the open message, or an empty string when there is none. The box is
        // deleted so that the next call cannot find an old message. press() returns while the box
        // is still open, so the dialog must not wait for an answer to it.
        const auto refusal = [this] {
            auto* box = dialog_->findChild<QMessageBox*>("msgKeyRefused");
            const QString text = box ? box->text() : QString();
            delete box;
            return text;
        };

        press(6, Qt::CTRL | Qt::ALT | Qt::Key_Space);
        QCOMPARE(table->item(6, 1)->text(), QKeySequence("Ctrl+Alt+Space").toString());
        press(3, Qt::CTRL | Qt::ALT | Qt::Key_Space);
        QVERIFY2(refusal().contains("Copy Timestamp"), "the key of another action");
        press(3, QKeyCombination(Qt::Key_A));
        QVERIFY2(refusal().contains("typing"), "a typing key");
        press(3, Qt::CTRL | Qt::Key_C);
        QVERIFY2(refusal().contains("copy, paste"), "a common shortcut");
        press(3, QKeyCombination(Qt::Key_Escape));
        QCOMPARE(refusal(), QString());
        // Still the default: the three refused keys and Escape all left the row as it was.
        QCOMPARE(table->item(3, 1)->text(), "F10");
        // Handled as a button's shortcut, Alt+O could close the dialog; the table has to take the
        // key first.
        press(3, Qt::ALT | Qt::Key_O);
        QVERIFY2(!dialog_.isNull(), "a key of the dialog's buttons is a key to choose");
        QCOMPARE(table->item(3, 1)->text(), QKeySequence("Alt+O").toString());
        // The clear button works on the current row, so Play/Pause is made current first.
        table->setCurrentCell(0, 1);
        QTest::mouseClick(Control<QPushButton>("cmdClearKey"), Qt::LeftButton);

        QTest::mouseClick(Control<QPushButton>("cmdApply"), Qt::LeftButton);
        QCOMPARE(Stored("Key Copy Timestamp"), "Ctrl+Alt+Space");
        QCOMPARE(Stored("Key Rewind"), "Alt+O");
        // The cleared key is stored as an empty text; with no entry at all, the default Pause
        // would come back on the next load.
        QCOMPARE(Stored("Key Play Pause"), "");
        // Nobody chose a key for this row, yet Apply replaces its unusable text with an empty one.
        // It then loads as no key, without the problem.
        QCOMPARE(Stored("Key Go to End"), "");
        QCOMPARE(KeyTexts(TranscriptionOptions::Load().keys),
                 "|F7|F9|Alt+O|F11||Ctrl+Alt+Space|||" + NewerSlots());

        // Has to undo the chosen, the cleared and the unusable slot alike, so the load after OK
        // matches a file with nothing stored.
        QTest::mouseClick(Control<QPushButton>("cmdDefaultKeys"), Qt::LeftButton);
        QTest::mouseClick(Control<QPushButton>("cmdOK"), Qt::LeftButton);
        QCOMPARE(KeyTexts(TranscriptionOptions::Load().keys), "Pause|F7|F9|F10|F11|F12||||" + NewerSlots());
    }

    void lastRateOnlyFromTheList() {
        QCOMPARE(TranscriptionOptions::LastRate(), std::nullopt);
        QVERIFY(TranscriptionOptions::KeepRate("1.15"));
        QCOMPARE(TranscriptionOptions::LastRate(), "1.15");
        // 1.17 is a proper number but not one of the offered rates. It counts as no rate and is
        // not moved to the nearby 1.15.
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
        // Apply is enabled only while the controls hold a change not yet stored: off after
        // loading, on after the edits below, off again once clicked.
        QVERIFY(!apply->isEnabled());
        auto* formats = Control<QComboBox>("cmbTimestampFormat");
        formats->setCurrentIndex(formats->findText("[hh:mm:ss.d]"));
        Control<QDoubleSpinBox>("spnTimestampOffset")->setValue(3600);
        QVERIFY(apply->isEnabled());
        // The example follows the controls before anything is applied: its time of 01:02:03.4 plus
        // the offset of 3600 s reads 02:02:03.4.
        QVERIFY(Control<QLabel>("lblTimestampExample")->text().startsWith("[02:02:03.4]"));
        QTest::mouseClick(apply, Qt::LeftButton);
        QVERIFY(!apply->isEnabled());
        QCOMPARE(applied.size(), 1);
        QCOMPARE(Stored(TranscriptionOptions::TimestampFormatKey), "[hh:mm:ss.d]");
        QCOMPARE(Stored(TranscriptionOptions::TimestampOffsetKey), "3600.0");

        Control<QDoubleSpinBox>("spnBackstep")->setValue(0.5);
        Control<QCheckBox>("chkResume")->setChecked(false);
        QTest::mouseClick(Control<QPushButton>("cmdOK"), Qt::LeftButton);
        // Waits with the event loop running, as the dialog may be destroyed some time after the
        // click returns.
        QTRY_VERIFY(dialog_.isNull());
        QCOMPARE(applied.size(), 2);
        // The spy keeps its copies of the arguments after the dialog is gone. Entry 0 came from
        // Apply and entry 1 from OK.
        const auto options = applied.at(1).at(0).value<TranscriptionOptions>();
        QCOMPARE(options.backstepSeconds, 0.5);
        QVERIFY(!options.resume);
        QCOMPARE(TranscriptionOptions::Load().backstepSeconds, 0.5);
        QVERIFY(!TranscriptionOptions::Load().resume);
    }

    void cancelStoresNothing() {
        Open();
        QSignalSpy applied(dialog_.data(), &frmTranscriptionSettings::OptionsApplied);
        // Remember rate is on by default, so finding it still on after Cancel shows that this
        // change was dropped.
        Control<QCheckBox>("chkRememberRate")->setChecked(false);
        QTest::mouseClick(Control<QPushButton>("cmdCancel"), Qt::LeftButton);
        QTRY_VERIFY(dialog_.isNull());
        QCOMPARE(applied.size(), 0);
        QVERIFY(TranscriptionOptions::Load().rememberRate);
    }
};

QTEST_MAIN(TestFrmTranscriptionSettings)
#include "test_frmTranscriptionSettings.moc"
