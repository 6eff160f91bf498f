/*
 * Drives the two dialogs through their child widgets, found by object name, and checks what they
 * show and what they give back. The Sound dialog takes SoundOptions and reports edits through its
 * OptionsEdited signal, which a QSignalSpy records. Go to Time is judged by its message label, by
 * whether it stays open, and by Target(). Each test builds its own dialog, so no state passes
 * between them.
 */
#include "frmGoToTime.h"
#include "frmSound.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

// The Sound dialog and Go to Time, driven as the typist does, offscreen.
class TestSoundForms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void soundShowsOptions();
    void soundSendsEachChange();
    void goToTimeRefusesBadText();
};

void TestSoundForms::soundShowsOptions() {
    SoundOptions options;
    options.clarity.noiseReduction = true;
    options.clarity.boostPercent = 250;
    options.clarity.channel = ClaritySwitches::Channel::Right;
    options.phrasePause = 0.8;
    frmSound dialog(options);
    // Attached after the constructor, so the count of 0 at the end is about ShowOptions alone:
    // filling the controls from code must not come back as an edit.
    QSignalSpy edits(&dialog, &frmSound::OptionsEdited);
    QVERIFY(dialog.findChild<QCheckBox*>("chkNoiseReduction")->isChecked());
    QVERIFY(!dialog.findChild<QCheckBox*>("chkSpeechBand")->isChecked());
    QCOMPARE(dialog.findChild<QSlider*>("sldBoost")->value(), 250);
    QCOMPARE(dialog.findChild<QLabel*>("lblBoost")->text(), "250 %");
    QCOMPARE(dialog.findChild<QComboBox*>("cmbChannel")->currentText(), "Right only");
    QCOMPARE(dialog.findChild<QDoubleSpinBox*>("spnPhrasePause")->value(), 0.8);
    options.clarity.speechBand = true;
    dialog.ShowOptions(options);
    QVERIFY(dialog.findChild<QCheckBox*>("chkSpeechBand")->isChecked());
    QCOMPARE(edits.count(), 0);
}

// Each control's change is sent at once, with the other values as shown.
void TestSoundForms::soundSendsEachChange() {
    frmSound dialog(SoundOptions{});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy edits(&dialog, &frmSound::OptionsEdited);
    QTest::mouseClick(dialog.findChild<QCheckBox*>("chkSpeechBand"), Qt::LeftButton);
    QCOMPARE(edits.count(), 1);
    QVERIFY(edits.last().at(0).value<SoundOptions>().clarity.speechBand);
    auto* boost = dialog.findChild<QSlider*>("sldBoost");
    boost->setFocus();
    // One page step must give one signal. It carries the whole SoundOptions, so the speech band
    // ticked before is still set in it.
    QTest::keyClick(boost, Qt::Key_PageUp);
    QCOMPARE(edits.count(), 2);
    SoundOptions sent = edits.last().at(0).value<SoundOptions>();
    QCOMPARE(sent.clarity.boostPercent, 150);
    QVERIFY(sent.clarity.speechBand);
    // Unlike ShowOptions, an index set directly on the combo box counts as an edit. That makes the
    // final 4: two clicks, one key and this.
    dialog.findChild<QComboBox*>("cmbChannel")->setCurrentIndex(1);
    QCOMPARE(edits.last().at(0).value<SoundOptions>().clarity.channel,
             ClaritySwitches::Channel::Left);
    QTest::mouseClick(dialog.findChild<QCheckBox*>("chkSkipPauses"), Qt::LeftButton);
    QVERIFY(edits.last().at(0).value<SoundOptions>().skipPauses);
    QCOMPARE(edits.count(), 4);
}

void TestSoundForms::goToTimeRefusesBadText() {
    frmGoToTime dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* text = dialog.findChild<QLineEdit*>("txtTime");
    auto* message = dialog.findChild<QLabel*>("lblMessage");
    QTest::keyClicks(text, "1:60");
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(message->text(), "\"1:60\": minutes and seconds after a colon go up to 59.");
    QVERIFY(!dialog.Target());
    // The longest message shows whole above the buttons.
    text->clear();
    QTest::keyClicks(text, "half past the hour, where the second speaker starts");
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    QVERIFY(message->text().startsWith("\"half past"));
    // heightForWidth is the height the wrapped text needs at the label's present width; a larger
    // value than height() would mean lines cut off.
    QVERIFY(message->heightForWidth(message->width()) <= message->height());
    auto* ok = dialog.findChild<QPushButton*>("btnOK");
    // geometry() is relative to a widget's parent, so the button's top is mapped to the dialog
    // before the two are compared.
    QVERIFY(message->geometry().bottom() < ok->mapTo(&dialog, QPoint(0, 0)).y());
    text->clear();
    QTest::keyClicks(text, "-5");
    // Typing alone takes the old message away, before the text is judged again.
    QVERIFY(message->text().isEmpty());
    QTest::keyClick(text, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.Target());
    QCOMPARE(dialog.Target()->seconds, -5.0);
    QVERIFY(dialog.Target()->relative);
}

QTEST_MAIN(TestSoundForms)
#include "test_SoundForms.moc"
