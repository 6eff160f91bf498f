#pragma once

#include "PedalOptions.h"

#include <QDialog>
#include <array>

class FootPedalSource;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;

// The Foot Pedal dialog: the pedals found, with what each holds now and why one cannot be read,
// and the input device of a pedal of another model, chosen among those present;
// the action of each pedal, with a light that shows it held, and a learn mode that gives the
// chosen action to the next pedal pressed; the repeat interval and the backstep on release.
// Not modal; deletes itself when closed. OK and Apply store the options and send
// OptionsApplied; a failure to store is shown and nothing is applied.
class frmFootPedal : public QDialog {
    Q_OBJECT

public:
    // Shows source's devices and presses live; the options as the settings store has them.
    frmFootPedal(FootPedalSource& source, QWidget* parent);

    // The options as the dialog shows them now.
    PedalOptions Options() const;

Q_SIGNALS:
    // The options are stored; they should take effect at once.
    void OptionsApplied(const PedalOptions& options);
    // Learn mode began or ended (also when the dialog is hidden while learning): while it is on,
    // pedal presses should not run their actions.
    void LearningChanged(bool learning);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void BuildControls();
    QComboBox* AddActionList(const char* objectName);
    void ShowOptions(const PedalOptions& options);
    void ShowDevices();
    // Offers the input devices present for a pedal of another model, chosen selected.
    void ShowInputDevices(const QString& chosen);
    void ShowPressed(Pedal pedal, bool pressed);
    void SetLearning(bool learning);
    void Learn(Pedal pedal);
    bool Apply();

    FootPedalSource& source_;
    bool learning_ = false;

    QTreeWidget* lstPedals_ = nullptr;
    QLabel* lblPedalProblem_ = nullptr;
    QComboBox* cmbDevice_ = nullptr;
    std::array<QComboBox*, PedalCount> cmbPedal_{};
    std::array<QLabel*, PedalCount> lblPressed_{};
    QComboBox* cmbLearnAction_ = nullptr;
    QPushButton* cmdLearn_ = nullptr;
    QLabel* lblLearn_ = nullptr;
    QSpinBox* spnRepeat_ = nullptr;
    QDoubleSpinBox* spnBackstep_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdApply_ = nullptr;
};
