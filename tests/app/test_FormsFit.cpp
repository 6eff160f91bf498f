// Every text of the forms fits its place, at the logical DPI of the offscreen platform's screen.
// CTest runs this binary once for each of several values, each with a configuration file that
// sets it and named in AURALIS_FORMS_DPI, and with Qt's own scaling off: with it on, the program
// always sees 96 DPI and a device-pixel ratio; with it off, as some desktops set it, the forms
// see the screen's DPI, and their places must follow it as the fonts do.

#include "AuralisProgram.h"
#include "DictationSettings.h"
#include "FakeMediaPlayer.h"
#include "PedalSettings.h"
#include "PlayerOptionsDialog.h"
#include "SettingsAccess.h"
#include "VideoSettings.h"
#include "frmAbout.h"
#include "frmOpenURL.h"
#include "frmProfile.h"
#include "frmTranscriptionSettings.h"
#include "open/OpeningRecorder.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

QString Shown(QString text) {
    return text.remove(QLatin1Char('&'));
}

// What does not fit on the form, one line each.
QStringList Misfits(const QWidget& form) {
    QStringList misfits;
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || label->window() != &form)
            continue;
        const QRect place = label->contentsRect();
        const QFontMetrics metrics = label->fontMetrics();
        const bool fits =
            label->wordWrap()
                ? label->heightForWidth(place.width()) <= label->height()
                : metrics.horizontalAdvance(Shown(label->text())) <= place.width() &&
                      metrics.height() <= place.height();
        if (!fits)
            misfits << label->objectName() + QStringLiteral(": text cut");
        // A caption's letter works through its buddy; without one, the & itself shows.
        if (label->buddy() == nullptr && label->textFormat() != Qt::RichText &&
            QString(label->text()).remove(QStringLiteral("&&")).contains(QLatin1Char('&')))
            misfits << label->objectName() + QStringLiteral(": shows a raw &: ") + label->text();
        // A label sized to its text must leave the controls beside it alone.
        for (const QObject* sibling : label->parentWidget()->children()) {
            const auto* widget = qobject_cast<const QWidget*>(sibling);
            if (widget != nullptr && widget != label && !widget->isWindow() &&
                widget->isVisibleTo(&form) && widget->geometry().intersects(label->geometry()))
                misfits << label->objectName() + QStringLiteral(" overlaps ") +
                               widget->objectName();
        }
    }
    for (const QPushButton* button : form.findChildren<QPushButton*>()) {
        if (button->window() != &form || !button->isVisibleTo(&form))
            continue;
        // Room for the button's frame on either side.
        const QFontMetrics metrics = button->fontMetrics();
        const int frame = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin) / 3;
        if (metrics.horizontalAdvance(Shown(button->text())) + 2 * frame > button->width() ||
            metrics.height() > button->height())
            misfits << button->objectName() + QStringLiteral(": text cut");
    }
    for (const QComboBox* combo : form.findChildren<QComboBox*>()) {
        if (combo->window() != &form || !combo->isVisibleTo(&form))
            continue;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        const int room = combo->style()
                             ->subControlRect(QStyle::CC_ComboBox, &option,
                                              QStyle::SC_ComboBoxEditField, combo)
                             .width();
        for (int item = 0; item < combo->count(); ++item)
            if (combo->fontMetrics().horizontalAdvance(combo->itemText(item)) > room)
                misfits << combo->objectName() + QStringLiteral(": item cut: ") +
                               combo->itemText(item);
    }
    // A table's rows are as high as their text; those that do not all show can be scrolled to.
    for (const QTableWidget* table : form.findChildren<QTableWidget*>()) {
        if (table->window() != &form || !table->isVisibleTo(&form))
            continue;
        if (table->verticalHeader()->length() > table->viewport()->height() &&
            table->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            misfits << table->objectName() + QStringLiteral(": rows hidden");
        for (int row = 0; row < table->rowCount(); ++row)
            for (int column = 0; column < table->columnCount(); ++column)
                if (const QTableWidgetItem* item = table->item(row, column);
                    item != nullptr && !item->text().isEmpty() &&
                    table->fontMetrics().height() > table->rowHeight(row))
                    misfits << table->objectName() + QStringLiteral(": row cut: ") + item->text();
    }
    return misfits;
}

} // namespace

class TestFormsFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        qputenv("XDG_STATE_HOME", config_.filePath("state").toUtf8());
        // The DPI really is the one the platform was set up with.
        const QByteArray asked = qgetenv("AURALIS_FORMS_DPI");
        if (!asked.isEmpty())
            QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInchY(), asked.toDouble());
    }

    // The main window's fixed size has room for the menu bar, all of the controls under it and
    // the status line, at start and after the waveform is hidden and shown again.
    void mainWindowHoldsItsParts() {
        AuralisProgram program(new FakeMediaPlayer, QString());
        frmMain& main = program.Window();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QAction* showWaveform = main.findChild<QAction*>(QStringLiteral("mnuShowWaveform"));
        for (bool shown : {true, false, true}) {
            showWaveform->setChecked(shown);
            QCOMPARE(main.minimumSize(), main.maximumSize());
            QCOMPARE(main.height(),
                     main.menuBar()->sizeHint().height() + main.centralWidget()->height() +
                         main.statusBar()->sizeHint().height());
            QVERIFY(main.centralWidget()->childrenRect().bottom() < main.centralWidget()->height());
        }
    }

    void textsFitTheirPlaces() {
        AuralisProgram program(new FakeMediaPlayer, QString());
        frmMain& main = program.Window();
        OpeningRecorder opening(&main);
        const QList<QWidget*> forms{&main,
                                    new frmProfile(&main),
                                    new frmAbout(&main),
                                    new frmOpenURL(opening.context),
                                    new PlayerOptionsDialog(PlayerOptions(), &main),
                                    new frmTranscriptionSettings(&main)};
        QStringList misfits;
        for (QWidget* form : forms) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            // The engine's outputs come in once the dialog shows.
            if (auto* options = qobject_cast<PlayerOptionsDialog*>(form))
                options->SetAudioOutputs(
                    {{QStringLiteral("pulse/alsa_output.pci-0000_00_1f.3.analog-stereo"),
                      QStringLiteral("Built-in Audio Analog Stereo")}});
            // The layout takes in the longer item from the event loop, as it does on screen.
            QCoreApplication::processEvents();
            for (const QString& misfit : Misfits(*form))
                misfits << form->objectName() + QStringLiteral(": ") + misfit;
        }
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QStringLiteral("; "))));
    }

    // Keys on This Desktop, opened from the menu: its texts fit, and its list shows every text
    // whole (the commands carry the program's full path), as wide as the screen allows.
    void desktopKeysFits() {
        AuralisProgram program(new FakeMediaPlayer, QString());
        frmMain& main = program.Window();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.findChild<QAction*>(QStringLiteral("mnuDesktopKeys"))->trigger();
        auto* dialog = main.findChild<QDialog*>(QStringLiteral("frmDesktopKeys"));
        QVERIFY(dialog != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QStringList misfits;
        // The GNOME buttons are hidden off GNOME: there is nothing of them to fit.
        for (const QString& misfit : Misfits(*dialog)) {
            const QString name =
                misfit.section(QLatin1Char(':'), 0, 0).section(QLatin1Char(' '), 0, 0);
            const auto* control = dialog->findChild<QWidget*>(name);
            if (control == nullptr || control->isVisibleTo(dialog))
                misfits << misfit;
        }
        const auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("lstKeys"));
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            for (int column = 0; column < list->columnCount(); ++column) {
                const QString text = list->topLevelItem(row)->text(column);
                if (list->fontMetrics().horizontalAdvance(text) >
                    list->header()->sectionSize(column))
                    misfits << QStringLiteral("lstKeys: text cut: ") + text;
            }
        // Wider than the screen (a long path at a large font), the list scrolls sideways.
        if (list->header()->length() > list->viewport()->width() &&
            dialog->frameGeometry().width() < dialog->screen()->availableGeometry().width())
            misfits << QStringLiteral("lstKeys: wider than its place");
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QStringLiteral("; "))));
    }

    // Every window of the program opens inside the screen's available area (1280x800 here, at
    // each DPI), whatever size it would take or was kept, with all of its buttons on it; so do
    // the newer dialogs at their fullest: a refused time's reason under the field, a pedal
    // device that cannot be opened and its problem, watched folders gone with their problems,
    // the learn mode's prompt.
    void windowsFitTheScreen_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("state");
        for (const char* row :
             {"frmMain", "frmProfile:mnuProfileSettings", "frmAbout:mnuAbout",
              "frmOpenURL:mnuOpenURL", "PlayerOptionsDialog",
              "frmTranscriptionSettings:mnuTranscriptionSettings", "frmFootPedal:mnuFootPedal",
              "frmFootPedal:mnuFootPedal:device missing", "frmFootPedal:mnuFootPedal:learning",
              "frmSound:mnuSound", "frmGoToTime:goto-time", "frmGoToTime:goto-time:time refused",
              "frmDictationList:show-list", "frmDictationList:show-list:folders gone",
              "frmDesktopKeys:mnuDesktopKeys", "frmVideo:mnuShowVideo", "QFileDialog:mnuOpen"}) {
            const QStringList parts = QString::fromLatin1(row).split(QLatin1Char(':'));
            QTest::newRow(row) << parts.first() << parts.value(1) << parts.value(2);
        }
    }
    void windowsFitTheScreen() {
        QFETCH(QString, window);
        QFETCH(QString, menuItem);
        QFETCH(QString, state);
        // Names as long as a shared drive's.
        const QString deep = config_.filePath(
            QStringLiteral("Dictations of the practice on the shared drive/%1 waiting for the "
                           "typists of the second floor"));
        QStringList folders;
        for (int folder = 1; folder <= 5; ++folder) {
            folders << deep.arg(folder);
            QVERIFY(QDir().mkpath(folders.last()));
        }
        // Sizes kept from a larger screen.
        const QByteArray huge = [] {
            QWidget large;
            large.setGeometry(0, 0, 3000, 2000);
            return large.saveGeometry().toBase64();
        }();
        QVERIFY(SettingsSchema::Batch()
                    .Set(DictationSettings::DictationListGeometry, QString::fromLatin1(huge))
                    .Set(VideoSettings::VideoWindow, QString::fromLatin1(huge))
                    .Set(PedalSettings::FootPedalDevice,
                         state == QStringLiteral("device missing") ? deep.arg(0) : QString())
                    .Set(DictationSettings::DictationFolders, state == QStringLiteral("folders gone")
                                                               ? folders.join(QLatin1Char('\n'))
                                                               : QString())
                    .Save());
        AuralisProgram program(new FakeMediaPlayer, QString());
        frmMain& main = program.Window();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QStringList misfits;
        const auto find = [&window] {
            QWidget* shown = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && (top->objectName() == window || top->inherits(qPrintable(window))))
                    shown = top;
            return shown;
        };
        const auto check = [&misfits, &find] {
            QWidget* shown = find();
            if (shown == nullptr) {
                misfits << QStringLiteral("not shown");
                return;
            }
            const QRect area = shown->screen()->availableGeometry();
            if (!area.contains(shown->frameGeometry()))
                misfits << QStringLiteral("at %1,%2 %3x%4, off the screen")
                               .arg(shown->x())
                               .arg(shown->y())
                               .arg(shown->width())
                               .arg(shown->height());
            // Qt's own file dialog shows the filters' texts as it can.
            if (!shown->inherits("QFileDialog"))
                misfits << Misfits(*shown);
            for (const QPushButton* button : shown->findChildren<QPushButton*>()) {
                if (!button->isVisibleTo(shown))
                    continue;
                const QRect place(button->mapTo(shown, QPoint(0, 0)), button->size());
                if (!shown->rect().contains(place))
                    misfits << button->objectName() + QStringLiteral(" out of the window");
            }
        };
        if (window == QStringLiteral("QFileDialog")) {
            // Modal: looked at from its own event loop, then cancelled.
            QTimer::singleShot(0, this, [&check] {
                QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
                check();
                QApplication::activeModalWidget()->close();
            });
        }
        if (!menuItem.isEmpty()) {
            auto* item = main.findChild<QAction*>(menuItem);
            QVERIFY2(item != nullptr, qPrintable(menuItem));
            item->trigger();
        }
        // The engine's own dialog: the fake player has none to show.
        if (window == QStringLiteral("PlayerOptionsDialog"))
            (new PlayerOptionsDialog(PlayerOptions(), &main))->show();
        if (window != QStringLiteral("QFileDialog")) {
            QCoreApplication::processEvents();
            QWidget* shown = find();
            QVERIFY(shown != nullptr);
            if (state == QStringLiteral("time refused")) {
                shown->findChild<QLineEdit*>(QStringLiteral("txtTime"))
                    ->setText(QStringLiteral("a quarter past the second minute"));
                shown->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            } else if (state == QStringLiteral("learning")) {
                shown->findChild<QPushButton*>(QStringLiteral("cmdLearn"))->click();
            } else if (state == QStringLiteral("folders gone")) {
                for (const QString& folder : folders)
                    QVERIFY(QDir(folder).removeRecursively());
                const auto* problems = shown->findChild<QLabel*>(QStringLiteral("lblProblems"));
                QTRY_COMPARE(problems->text().count(QLatin1Char('\n')), folders.size() - 1);
            }
            QCoreApplication::processEvents();
            check();
        }
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QStringLiteral("; "))));
    }

private:
    QTemporaryDir config_;
};

QTEST_MAIN(TestFormsFit)
#include "test_FormsFit.moc"
