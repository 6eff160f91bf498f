#pragma once

#include "KeptDialog.h"
#include "SettingsSchema.h"

class QLineEdit;
class QPushButton;

// The Typist Profile dialog: shows the stored rewind and fast-forward amounts, lets the typist
// change them and stores them.
class frmProfile : public KeptDialog {
    Q_OBJECT

public:
    // Placed 220 twips right of and below mainWindow's top-left corner; the boxes filled from
    // the settings store.
    explicit frmProfile(QWidget* mainWindow);

    // Stores both boxes' texts once both convert to whole seconds, then sends ProfileSaved.
    // Otherwise tells the typist which box is wrong, stores nothing and returns false.
    bool SaveProfile();

Q_SIGNALS:
    // New amounts are in the settings store.
    void ProfileSaved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void LoadAmounts();
    void ShowAmount(QLineEdit& box, const SettingsSchema::AmountKey& key);
    void ShowProblem(const QString& text);

    QLineEdit* txtRewindAmount_ = nullptr;
    QLineEdit* txtFastForwardAmount_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdApply_ = nullptr;
};
