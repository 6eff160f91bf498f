/*
 * Drives the foot pedal dialog through its own widgets, with a fake pedal in place of the hardware
 * and a settings file in a temporary folder. Each test prepares the fake or the stored settings
 * first, because the dialog reads them when Open creates it. The test then clicks, chooses or
 * presses pedals, and compares widgets, signals and stored values. Widgets are found by object
 * name and actions by the id kept as item data, so renaming either in the dialog breaks the tests.
 */
#include "ActionTable.h"
#include "FakeFootPedal.h"
#include "FileReplacements.h"
#include "PedalOptions.h"
#include "frmFootPedal.h"
#include "mod_RegistryAPI.h"
#include "support/StoredSettings.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

class TestFrmFootPedal : public QObject {
    Q_OBJECT

private:
    QTemporaryDir config_;
    // Built from the path of config_, so config_ must stay declared above it: members are made in
    // this order and destroyed in the reverse.
    const StoredSettings::OwnFile settings_{config_.filePath("Corvane Software.conf")};
    FakeFootPedal pedal_;
    // Turns null when the dialog is deleted after OK or Cancel, so tests can wait for that and the
    // delete in cleanup then does nothing.
    QPointer<frmFootPedal> dialog_;

    // Gives null when no child has both this type and this name. Callers use the result unchecked,
    // so both must match the dialog.
    template <typename T> T* Control(const char* name) {
        return dialog_->findChild<T*>(QLatin1String(name));
    }
    // Picks by the item's data, not its visible text. For an action not in the list findData gives
    // -1, which leaves the box with nothing selected.
    void Choose(const char* list, const QString& action) {
        auto* box = Control<QComboBox>(list);
        box->setCurrentIndex(box->findData(action));
    }
    QString Shown(const char* list) { return Control<QComboBox>(list)->currentData().toString(); }
    // QVERIFY returns from Open only: a window that does not show marks the test as failed, but
    // the caller's next lines still run.
    void Open() {
        dialog_ = new frmFootPedal(pedal_, nullptr);
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(config_.isValid()); }
    void init() {
        // Without this, values stored by one test would be the starting values of the next, and
        // the checks of default actions would fail.
        QFile::remove(config_.filePath("Corvane Software.conf"));
        pedal_.devices.clear();
    }
    void cleanup() { delete dialog_; }

    void listsPedalsAndWhyOneCannotBeRead() {
        const QString denied = "Foot pedal VEC (05f3:00ff) cannot be opened: install the udev rule";
        // The first pedal has a problem and holds nothing; the second can be read and already
        // holds Left when the dialog opens.
        pedal_.devices = {{"VEC", "05f3:00ff", denied, {}},
                          {"PCsensor FootSwitch", "0c45:7403", {}, {Pedal::Left}}};
        Open();
        QVERIFY(!dialog_->isModal());
        auto* list = Control<QTreeWidget>("lstPedals");
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(1)->text(1), "0c45:7403");
        QCOMPARE(list->topLevelItem(1)->text(2), "held: Left");
        QCOMPARE(Control<QLabel>("lblPedalProblem")->text(), denied);
        // Lit without any Press, from the pedal that was held before the dialog opened.
        QVERIFY(Control<QLabel>("lblLeftPressed")->isEnabled());

        pedal_.devices.clear();
        // The signal makes the dialog read the devices again. It does so within the emit, so the
        // compares need no wait.
        Q_EMIT pedal_.PedalsChanged();
        QCOMPARE(list->topLevelItemCount(), 0);
        QVERIFY(Control<QLabel>("lblPedalProblem")->text().startsWith("No foot pedal found"));
    }

    void lightFollowsThePedal() {
        Open();
        // The label's enabled state is the light.
        auto* light = Control<QLabel>("lblMiddlePressed");
        QVERIFY(!light->isEnabled());
        pedal_.Press(Pedal::Middle);
        QVERIFY(light->isEnabled());
        QVERIFY(!Control<QLabel>("lblRightPressed")->isEnabled());
        pedal_.Release(Pedal::Middle);
        QVERIFY(!light->isEnabled());
    }

    void learnGivesTheActionToThePedalPressed() {
        Open();
        QSignalSpy learning(dialog_.data(), &frmFootPedal::LearningChanged);
        Choose("cmbLearnAction", "beginning");
        QTest::mouseClick(Control<QPushButton>("cmdLearn"), Qt::LeftButton);
        QCOMPARE(learning.size(), 1);
        QCOMPARE(learning.at(0).at(0).toBool(), true);
        // The first press while learning gives Right the chosen action and ends the learning,
        // which is the second signal. Left keeps its default, rewind.
        pedal_.Press(Pedal::Right);
        QCOMPARE(Shown("cmbRightPedal"), "beginning");
        QCOMPARE(Shown("cmbLeftPedal"), "rewind");
        QCOMPARE(learning.size(), 2);
        QCOMPARE(learning.at(1).at(0).toBool(), false);
        QVERIFY(!Control<QPushButton>("cmdLearn")->isChecked());
        // Learning is over, so this press must assign nothing.
        pedal_.Press(Pedal::Left);
        QCOMPARE(Shown("cmbLeftPedal"), "rewind");

        // Switching learning on again is the third signal. Closing the dialog meanwhile must send
        // the fourth, false, or a listener would go on believing that learning is on.
        QTest::mouseClick(Control<QPushButton>("cmdLearn"), Qt::LeftButton);
        dialog_->close();
        QCOMPARE(learning.size(), 4);
        QCOMPARE(learning.at(3).at(0).toBool(), false);
    }

    // Every list offers the pedal's own two actions and then each action of the action table,
    // each by a name of its own.
    void everyActionOffered() {
        Open();
        const QStringList ids = QStringList{"none", "play-while-held"} + ActionTable::Ids();
        QVERIFY(ids.contains("faster"));
        for (const char* name :
             {"cmbLeftPedal", "cmbMiddlePedal", "cmbRightPedal", "cmbLearnAction"}) {
            auto* list = Control<QComboBox>(name);
            QStringList offered;
            // Takes each non-empty text once, so a blank or repeated name leaves it shorter than
            // ids.
            QStringList names;
            for (int i = 0; i < list->count(); ++i) {
                offered << list->itemData(i).toString();
                if (!list->itemText(i).isEmpty() && !names.contains(list->itemText(i)))
                    names << list->itemText(i);
            }
            QCOMPARE(offered, ids);
            QCOMPARE(names.size(), ids.size());
        }
    }

    void applyAndOkStoreAndApply() {
        using namespace mod_RegistryAPI;
        // Stored before Open so that the dialog loads it. No step below touches the device, so it
        // must come back unchanged in the options applied.
        QVERIFY(SaveSettingValue(ApplicationName, SectionName, PedalOptions::DeviceKey, "/run/p"));
        Open();
        QSignalSpy applied(dialog_.data(), &frmFootPedal::OptionsApplied);
        auto* apply = Control<QPushButton>("cmdApply");
        QVERIFY(!apply->isEnabled());
        Choose("cmbLeftPedal", "play-pause");
        Control<QSpinBox>("spnRepeat")->setValue(300);
        QVERIFY(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        QVERIFY(!apply->isEnabled());
        QCOMPARE(applied.size(), 1);
        QCOMPARE(GetSettingValue(ApplicationName, SectionName, PedalOptions::LeftKey, {}),
                 "play-pause");
        QCOMPARE(GetSettingValue(ApplicationName, SectionName, PedalOptions::RepeatKey, {}), "300");

        Control<QDoubleSpinBox>("spnBackstep")->setValue(1.5);
        // All values in one write of the settings file: none is stored without the others.
        FileReplacements writes(config_.filePath(QStringLiteral("Corvane Software.conf")));
        // The counter was made after Apply had stored its values, so it sees only what OK writes.
        QTest::mouseClick(Control<QPushButton>("cmdOK"), Qt::LeftButton);
        QCOMPARE(writes.Count(), 1);
        // The dialog may go only once events have run, hence the wait. The spy keeps the signals
        // it recorded after their sender is gone.
        QTRY_VERIFY(dialog_.isNull());
        QCOMPARE(applied.size(), 2);
        const auto options = applied.at(1).at(0).value<PedalOptions>();
        QCOMPARE(options.ActionOf(Pedal::Left), "play-pause");
        QCOMPARE(options.repeatMs, 300);
        QCOMPARE(options.backstepSeconds, 1.5);
        QCOMPARE(options.devicePath, "/run/p");
        QCOMPARE(PedalOptions::Load().backstepSeconds, 1.5);
    }

    // A pedal of another model: the input devices present are offered by their stable names; the
    // one chosen is stored and applied, and one stored but away now stays on offer.
    void otherPedalChosenAmongTheDevicesPresent() {
        using namespace mod_RegistryAPI;
        const QString keyboard = QStringLiteral("/dev/input/by-id/usb-Cherry_Keyboard-event-kbd");
        const QString pedal = QStringLiteral("/dev/input/by-id/usb-Acme_Pedal-event-if00");
        pedal_.inputDevices = {keyboard, pedal};
        QVERIFY(
            SaveSettingValue(ApplicationName, SectionName, PedalOptions::DeviceKey, "/run/away"));
        Open();
        auto* devices = Control<QComboBox>("cmbDevice");
        QStringList offered;
        for (int i = 0; i < devices->count(); ++i)
            offered << devices->itemText(i);
        // The first entry is left out of the compare. The stored path comes next although it is
        // not among inputDevices, and each path is shown by its last part: /run/away as away.
        QCOMPARE(offered.mid(1), (QStringList{"away", "usb-Cherry_Keyboard-event-kbd",
                                              "usb-Acme_Pedal-event-if00"}));
        QCOMPARE(devices->currentData().toString(), "/run/away");
        QSignalSpy applied(dialog_.data(), &frmFootPedal::OptionsApplied);
        devices->setCurrentIndex(devices->findData(pedal));
        QTest::mouseClick(Control<QPushButton>("cmdOK"), Qt::LeftButton);
        QCOMPARE(applied.size(), 1);
        QCOMPARE(applied.first().first().value<PedalOptions>().devicePath, pedal);
        QCOMPARE(GetSettingValue(ApplicationName, SectionName, PedalOptions::DeviceKey, {}), pedal);
        // init empties devices but not inputDevices, so the test clears this list itself.
        pedal_.inputDevices.clear();
    }

    void cancelStoresNothing() {
        Open();
        QSignalSpy applied(dialog_.data(), &frmFootPedal::OptionsApplied);
        Choose("cmbMiddlePedal", "none");
        QTest::mouseClick(Control<QPushButton>("cmdCancel"), Qt::LeftButton);
        QTRY_VERIFY(dialog_.isNull());
        QCOMPARE(applied.size(), 0);
        // With no settings file Load gives the default, play-while-held; had Cancel stored the
        // choice, this would be none.
        QCOMPARE(PedalOptions::Load().ActionOf(Pedal::Middle), "play-while-held");
    }
};

QTEST_MAIN(TestFrmFootPedal)
#include "test_frmFootPedal.moc"
