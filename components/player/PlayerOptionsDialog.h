#pragma once

#include "PlayerOptions.h"

#include <QDialog>
#include <QList>
#include <QPair>

class QComboBox;
class QSlider;
class QSpinBox;

// The player's options dialog: the volume and the audio output. It only edits a PlayerOptions
// value; the player stores and applies it when the dialog is accepted.
class PlayerOptionsDialog : public QDialog {
    Q_OBJECT

public:
    explicit PlayerOptionsDialog(const PlayerOptions& options, QWidget* parent = nullptr);

    // Offers the engine's outputs, pairs of name and description, after "auto" and "null";
    // the current choice stays selected. May be called while the dialog is shown.
    void SetAudioOutputs(const QList<QPair<QString, QString>>& outputs);

    // The values as the dialog shows them now.
    PlayerOptions Options() const;

protected:
    bool event(QEvent* event) override;

private:
    QSlider* sldVolume;
    QSpinBox* spnVolume;
    QComboBox* cmbAudioOutput;
};
