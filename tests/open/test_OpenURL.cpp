/*
 * Drives the open-address dialog through its real widgets and checks what reaches the recorder.
 * Before each test Qt Test runs init, which empties the recorder, shows the dialog over a shared
 * window and finds it again as a child of that window; cleanup deletes it afterwards. The tests
 * reach the controls by object name, so a renamed widget breaks them. Closing is awaited through a
 * guarded pointer that turns null once the dialog is destroyed.
 */
#include "CommonDialog.h"
#include "OpeningRecorder.h"
#include "frmOpenURL.h"
#include "mod_AuralisAPI.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace mod_AuralisAPI;

class TestOpenURL : public QObject {
    Q_OBJECT

private:
    QWidget window_;
    // Declared after window_ because its context keeps that window's address; members are
    // destroyed in reverse order, so the window outlives it.
    OpeningRecorder opening_{&window_};
    QPointer<frmOpenURL> dialog_;

    void Type(const QString& text) {
        QTest::keyClicks(dialog_->findChild<QComboBox*>(QStringLiteral("cmbOpenURL")), text);
    }
    void Click(const char* button) {
        dialog_->findChild<QPushButton*>(QLatin1String(button))->click();
    }

private Q_SLOTS:
    void init() {
        opening_.Clear();
        window_.show();
        // This has to return while the dialog is still open, as the lookup below and the tests
        // themselves run after it.
        ShowOpenUrlDialog(opening_.context);
        dialog_ = window_.findChild<frmOpenURL*>();
        QVERIFY(dialog_);
        QVERIFY(QTest::qWaitForWindowExposed(dialog_));
    }
    // Deleting a null pointer does nothing, so this also suits tests in which the dialog has
    // already gone.
    void cleanup() { delete dialog_; }

    void controls() {
        QCOMPARE(dialog_->windowTitle(), QStringLiteral("Open"));
        QCOMPARE(dialog_->findChild<QLabel*>(QStringLiteral("lblMessage"))->text(),
                 QStringLiteral("Type the address of a media file (on the Internet or your "
                                "computer) and the player will open it for you"));
        auto* combo = dialog_->findChild<QComboBox*>(QStringLiteral("cmbOpenURL"));
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->count(), 0);
        for (QPushButton* button : dialog_->findChildren<QPushButton*>())
            QVERIFY(!button->isDefault() && !button->autoDefault());
        QVERIFY(!dialog_->isModal());
    }

    void enterAndEscDoNothing() {
        Type(QStringLiteral("/d/memo.wav"));
        QTest::keyClick(dialog_->findChild<QComboBox*>(QStringLiteral("cmbOpenURL")),
                        Qt::Key_Return);
        QTest::keyClick(dialog_, Qt::Key_Escape);
        QVERIFY(dialog_ && dialog_->isVisible());
        QVERIFY(opening_.fileBox.isEmpty());
        // An editable combo box by default adds the typed text to its list on Return; a count of 0
        // shows that this does not happen here.
        QCOMPARE(dialog_->findChild<QComboBox*>(QStringLiteral("cmbOpenURL"))->count(), 0);
    }

    void okOpensTheUnquotedName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("fileBox");
        QTest::addColumn<QString>("slot");
        QTest::newRow("quoted path") << "\"/a b/memo.wav\"" << QStringList{"/a b/memo.wav"} << "";
        QTest::newRow("stray closing quote") << "/memo.wav\"" << QStringList{"/memo.wav"} << "";
        QTest::newRow("web wave") << "http://host/d/memo.wav"
                                  << QStringList{"http://host/d/memo.wav"} << "";
        // Blanks open nothing yet stay in cmndlg.FileName as typed, whereas an opened name leaves
        // that slot empty.
        QTest::newRow("blank") << "   " << QStringList{} << "   ";
        QTest::newRow("empty") << "" << QStringList{} << "";
    }
    void okOpensTheUnquotedName() {
        QFETCH(QString, typed);
        QFETCH(QStringList, fileBox);
        QFETCH(QString, slot);
        Type(typed);
        Click("cmdOK");
        QTRY_VERIFY(dialog_.isNull());
        QCOMPARE(opening_.fileBox, fileBox);
        QCOMPARE(opening_.cmndlg.FileName, slot);
    }

    // An over-long text is refused whole, never cut and opened.
    void overLongTextIsRefused() {
        auto* combo = dialog_->findChild<QComboBox*>(QStringLiteral("cmbOpenURL"));
        // 3 + 40000 = 40003 characters, the size compared below to show that the refused text is
        // left uncut for editing.
        combo->setEditText(QStringLiteral("/d/") + QString(40000, QLatin1Char('a')));
        Click("cmdOK");
        QVERIFY(dialog_->findChild<QMessageBox*>());
        QVERIFY(dialog_->isVisible());
        QVERIFY(opening_.fileBox.isEmpty());
        QCOMPARE(combo->currentText().size(), 40003);
    }

    void cancelOpensNothing() {
        Type(QStringLiteral("/d/memo.wav"));
        Click("cmdCancel");
        QTRY_VERIFY(dialog_.isNull());
        QVERIFY(opening_.fileBox.isEmpty());
    }

    void browseClosesAndRunsTheOpenFileFlow() {
        // Starts as true so that the check also fails if the shower is never called.
        bool dialogOpenWhileBrowsing = true;
        opening_.cmndlg.SetShower([this, &dialogOpenWhileBrowsing](const CommonDialog&, QWidget*) {
            dialogOpenWhileBrowsing = dialog_ && dialog_->isVisible();
            return QStringLiteral("/d/chosen.mp3");
        });
        Click("cmdBrowse");
        QVERIFY(!dialogOpenWhileBrowsing);
        QCOMPARE(opening_.fileBox, QStringList{"/d/chosen.mp3"});
        QTRY_VERIFY(dialog_.isNull());
        // The recorder is shared between tests and Clear() keeps the shower, which holds a
        // reference to a local of this test.
        opening_.cmndlg.SetShower({});
    }
};

QTEST_MAIN(TestOpenURL)
#include "test_OpenURL.moc"
