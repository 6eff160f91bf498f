#pragma once

#include "SoundOptions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSlider;
class QSpinBox;

// Features > Sound...: the clarity switches, the loop's length, the phrase pause and skipping
// pauses. Not modal: every change is sent at once (OptionsEdited), so that the typist hears it
// while playing; the owner applies and stores it. Built in code.
class frmSound : public QDialog {
    Q_OBJECT

public:
    explicit frmSound(const SoundOptions& options, QWidget* parent = nullptr);

    // Shows options changed elsewhere (an action, a key) without sending them back.
    void ShowOptions(const SoundOptions& options);

Q_SIGNALS:
    void OptionsEdited(const SoundOptions& options);

private:
    SoundOptions Edited() const;
    void SendEdited();
    void ShowBoost(int percent);

    bool m_showing = false;

    QCheckBox* chkSpeechBand = nullptr;
    QCheckBox* chkNoiseReduction = nullptr;
    QCheckBox* chkLevelVoices = nullptr;
    QSlider* sldBoost = nullptr;
    QLabel* lblBoost = nullptr;
    QComboBox* cmbChannel = nullptr;
    QSpinBox* spnLoopSeconds = nullptr;
    QDoubleSpinBox* spnPhrasePause = nullptr;
    QCheckBox* chkSkipPauses = nullptr;
};
