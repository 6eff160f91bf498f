#pragma once

#include "TranscriptionOptions.h"

#include <QDialog>

class KeyChoiceTable;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

// The Transcription Settings dialog: the backstep on pause, the timestamp format and offset,
// resuming where the typist left off, remembering the rate, and the global keys. Not modal; deletes
// itself when closed. OK and Apply store the settings and send OptionsApplied; a failure to store
// is shown and nothing is applied. Cancel closes without storing.
class frmTranscriptionSettings : public QDialog {
    Q_OBJECT

public:
    // The settings as the settings store has them.
    explicit frmTranscriptionSettings(QWidget* parent);

    // The settings as the dialog shows them now.
    TranscriptionOptions Options() const;

Q_SIGNALS:
    // The settings are stored; they should take effect at once.
    void OptionsApplied(const TranscriptionOptions& options);
    // The key table waits for a key to choose (true), or no longer (false).
    void ChoosingKey(bool choosing);

private:
    void BuildControls();
    void ShowOptions(const TranscriptionOptions& options);
    void ShowExample();
    bool Apply();

    QDoubleSpinBox* spnBackstep_ = nullptr;
    QComboBox* cmbTimestampFormat_ = nullptr;
    QDoubleSpinBox* spnTimestampOffset_ = nullptr;
    QLabel* lblTimestampExample_ = nullptr;
    QCheckBox* chkResume_ = nullptr;
    QCheckBox* chkRememberRate_ = nullptr;
    KeyChoiceTable* tblKeys_ = nullptr;
    QPushButton* cmdClearKey_ = nullptr;
    QPushButton* cmdDefaultKeys_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdApply_ = nullptr;
};
