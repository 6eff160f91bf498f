/*
 * Drives the typist profile dialog with keys and clicks inside a whole AuralisProgram over a fake
 * player. init() deletes the settings file, builds a program and opens the dialog by its menu
 * action, so a test begins with nothing stored and the dialog open; cleanup() destroys the
 * program. The dialog is destroyed after closing, which the tests see when the QPointer turns
 * null. Outcomes are checked in the settings file and in the running program, since an amount has
 * to reach both.
 */
#include "AuralisProgram.h"
#include "FakeMediaPlayer.h"
#include "frmProfile.h"
#include "mod_RegistryAPI.h"
#include "support/StoredSettings.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace mod_RegistryAPI;

namespace {

// The fallback is a text no test stores, so a key never written can be told from one that holds
// the default 4.
QString Stored(const QString& key) {
    return GetSettingValue(ApplicationName, SectionName, key, QStringLiteral("absent"));
}

} // namespace

class TestFrmProfile : public QObject {
    Q_OBJECT

private:
    // Declared first because settings_ takes its path from it. Members go in reverse order, so the
    // program is gone before the settings file's folder is.
    QTemporaryDir config_;
    const StoredSettings::OwnFile settings_{
        config_.filePath(QStringLiteral("Corvane Software.conf"))};
    // Not deleted here: init() hands it to the new program, and the tests use it only while that
    // program lives.
    FakeMediaPlayer* player_ = nullptr;
    std::unique_ptr<AuralisProgram> program_;
    QPointer<frmProfile> dialog_;

    // Looks the box up by object name, so the names in the tests have to match the form's; an
    // unknown one gives null.
    QLineEdit* Box(const char* name) { return dialog_->findChild<QLineEdit*>(QLatin1String(name)); }
    QPushButton* Button(const char* name) {
        return dialog_->findChild<QPushButton*>(QLatin1String(name));
    }
    // With everything selected, the first key replaces the old text. Real key events pass through
    // the box's own key handling, which setText() would bypass.
    void Retype(const char* box, const QString& text) {
        Box(box)->setFocus();
        Box(box)->selectAll();
        QTest::keyClicks(Box(box), text);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(config_.isValid()); }
    void init() {
        // Has to come before the program is built, or it could start with amounts the previous
        // test stored.
        QFile::remove(config_.filePath(QStringLiteral("Corvane Software.conf")));
        player_ = new FakeMediaPlayer;
        program_ = std::make_unique<AuralisProgram>(player_, QString());
        program_->Window().show();
        program_->Window().findChild<QAction*>(QStringLiteral("mnuProfileSettings"))->trigger();
        dialog_ = program_->Window().findChild<frmProfile*>();
        QVERIFY(dialog_);
        QVERIFY(QTest::qWaitForWindowExposed(dialog_));
    }
    void cleanup() { program_.reset(); }

    void firstUseShowsTheDefaults() {
        QCOMPARE(dialog_->windowTitle(), QStringLiteral("Typist Profile"));
        QCOMPARE(Box("txtRewindAmount")->text(), QStringLiteral("4"));
        QCOMPARE(Box("txtFastForwardAmount")->text(), QStringLiteral("4"));
        // Nothing has been edited yet, so there is nothing to apply; typing enables the button.
        QVERIFY(!Button("cmdApply")->isEnabled());
        QVERIFY(Button("cmdOK")->isDefault());
        QVERIFY(!dialog_->isModal());
    }

    void okStoresAndAppliesTheAmounts() {
        Retype("txtRewindAmount", QStringLiteral("10"));
        QVERIFY(Button("cmdApply")->isEnabled());
        // Return in a line edit goes on to the default button, cmdOK.
        QTest::keyClick(Box("txtRewindAmount"), Qt::Key_Return);
        QTRY_VERIFY(dialog_.isNull());
        QCOMPARE(Stored(RewindKey), QStringLiteral("10"));
        // OK writes both amounts, the untouched one too; otherwise this would give "absent".
        QCOMPARE(Stored(FastForwardKey), QStringLiteral("4"));
        player_->fileName = QStringLiteral("/d/memo.wav");
        player_->position = 30;
        // From 30 the hotkey goes back by the new 10 to 20, so the amount is in force without a
        // restart.
        program_->RunHotkey(121);
        QCOMPARE(player_->position, 20.0);
    }

    void rewindBoxTakesDigitsOnly() {
        QLineEdit* rewind = Box("txtRewindAmount");
        rewind->setFocus();
        rewind->selectAll();
        QTest::keyClicks(rewind, QStringLiteral("1a-2. b"));
        QCOMPARE(rewind->text(), QStringLiteral("12"));
        // Backspace is ignored in this box, while Delete works: from the start of "12" it removes
        // the 1.
        QTest::keyClick(rewind, Qt::Key_Backspace);
        QCOMPARE(rewind->text(), QStringLiteral("12"));
        QTest::keyClick(rewind, Qt::Key_Home);
        QTest::keyClick(rewind, Qt::Key_Delete);
        QCOMPARE(rewind->text(), QStringLiteral("2"));
        // The caret stands before the 2, so 3, 4 and 5 go in ahead of it. That makes four
        // characters, and the 6 is refused.
        QTest::keyClicks(rewind, QStringLiteral("3456"));
        QCOMPARE(rewind->text(), QStringLiteral("3452"));

        QLineEdit* forward = Box("txtFastForwardAmount");
        forward->setFocus();
        forward->selectAll();
        // This box takes letters as well, but also stops at four characters, so the c is lost.
        // What is not a number is refused later, on OK.
        QTest::keyClicks(forward, QStringLiteral("ab12c"));
        QCOMPARE(forward->text(), QStringLiteral("ab12"));
    }

    void enteringABoxSelectsItsText() {
        Box("txtFastForwardAmount")->setFocus();
        QTRY_COMPARE(Box("txtFastForwardAmount")->selectedText(), QStringLiteral("4"));
    }

    void cancelStoresNothing() {
        QSignalSpy saved(dialog_.data(), &frmProfile::ProfileSaved);
        Retype("txtRewindAmount", QStringLiteral("9"));
        // Escape closes a plain QDialog, but this dialog has to outlive it; only Cancel then ends
        // it.
        QTest::keyClick(dialog_, Qt::Key_Escape);
        QVERIFY(dialog_);
        Button("cmdCancel")->click();
        QTRY_VERIFY(dialog_.isNull());
        QCOMPARE(Stored(RewindKey), QStringLiteral("absent"));
        QCOMPARE(saved.count(), 0);
        QCOMPARE(program_->RewindSeconds(), 4);
    }

    void applyStoresAppliesAndStaysOpen() {
        Retype("txtFastForwardAmount", QStringLiteral("7"));
        Button("cmdApply")->click();
        QVERIFY(!Button("cmdApply")->isEnabled());
        QVERIFY(dialog_->isVisible());
        QCOMPARE(Stored(FastForwardKey), QStringLiteral("7"));
        QCOMPARE(program_->FastForwardSeconds(), 7);
    }

    // The boxes show the amounts in force, whatever a hand-edited settings file holds.
    void boxesShowTheAmountsInForce_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The box accepts no dot from the keyboard, yet has to show one that is stored.
        QTest::newRow("as typed") << "2.5" << "2.5";
        QTest::newRow("beyond 32 bits counts as 4") << "99999999999" << "4";
        QTest::newRow("negative counts as 4") << "-5" << "4";
        // QLineEdit::setMaxLength(4) would also cut text set by the program and show 1234 while
        // 123456 is in force.
        QTest::newRow("longer than the box") << "123456" << "123456";
    }
    void boxesShowTheAmountsInForce() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QVERIFY(SaveSettingValue(ApplicationName, SectionName, RewindKey, stored));
        dialog_->close();
        // Waits for the old dialog to be destroyed; findChild() could otherwise return it, still
        // showing the amounts from before the save.
        QTRY_VERIFY(dialog_.isNull());
        program_->Window().findChild<QAction*>(QStringLiteral("mnuProfileSettings"))->trigger();
        dialog_ = program_->Window().findChild<frmProfile*>();
        QVERIFY(dialog_);
        QCOMPARE(Box("txtRewindAmount")->text(), shown);
    }

    void amountsThatAreNotSecondsAreRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("letters") << "ab";
        QTest::newRow("negative") << "-9";
        QTest::newRow("exponent") << "1e1";
    }
    void amountsThatAreNotSecondsAreRefused() {
        QFETCH(QString, typed);
        Retype("txtFastForwardAmount", typed);
        Button("cmdOK")->click();
        // click() has to return while the message is still open, as a blocking exec() would keep
        // the test from getting here.
        auto* box = dialog_->findChild<QMessageBox*>();
        QVERIFY(box);
        QVERIFY(box->text().contains(QStringLiteral("fast forward")));
        QVERIFY(dialog_->isVisible());
        QCOMPARE(Stored(FastForwardKey), QStringLiteral("absent"));
        // The rewind amount was valid, but one bad amount keeps both from being stored.
        QCOMPARE(Stored(RewindKey), QStringLiteral("absent"));
        QCOMPARE(program_->FastForwardSeconds(), 4);
    }

    // Rewind, fast forward, OK, Cancel, Apply, and round again.
    void tabOrder() {
        // Also enables cmdApply by changing the text. Tab passes over disabled widgets, so without
        // an edit the button would be missing from the round.
        Retype("txtRewindAmount", QStringLiteral("5"));
        const QStringList expected{"txtFastForwardAmount", "cmdOK", "cmdCancel", "cmdApply",
                                   "txtRewindAmount"};
        QStringList visited;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
    }

    // Only one dialog at a time: a second Profile Settings brings the open one forward.
    void oneDialogAtATime() {
        program_->Window().findChild<QAction*>(QStringLiteral("mnuProfileSettings"))->trigger();
        // init() opened the first dialog, so a second one would make this 2.
        QCOMPARE(program_->Window().findChildren<frmProfile*>().size(), 1);
    }

    void activatingTheMainWindowReturnsToTheDialog() {
        program_->Window().activateWindow();
        // activateWindow() only asks the window system; this makes Qt itself treat the main window
        // as active. The dialog may take over later, hence the retrying compare.
        QApplication::setActiveWindow(&program_->Window());
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dialog_.data()));
    }
};

QTEST_MAIN(TestFrmProfile)
#include "test_frmProfile.moc"
