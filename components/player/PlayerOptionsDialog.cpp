/*
 * Builds the dialog around three linked editors and turns their state back into a PlayerOptions.
 * The constructor shows the given values, SetAudioOutputs adds outputs to the list later, and
 * Options reads the result. Each list entry carries the stored output name as its item data, apart
 * from the label the user sees; lookups and the result use that data.
 */
#include "PlayerOptionsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

PlayerOptionsDialog::PlayerOptionsDialog(const PlayerOptions& options, QWidget* parent)
    : QDialog(parent), sldVolume(new QSlider(Qt::Horizontal, this)), spnVolume(new QSpinBox(this)),
      cmbAudioOutput(new QComboBox(this)) {
    setObjectName(QStringLiteral("PlayerOptionsDialog"));
    setWindowTitle(tr("Player Options"));

    sldVolume->setObjectName(QStringLiteral("sldVolume"));
    spnVolume->setObjectName(QStringLiteral("spnVolume"));
    cmbAudioOutput->setObjectName(QStringLiteral("cmbAudioOutput"));
    // The engine's outputs arrive after the dialog is shown, with long device names.
    cmbAudioOutput->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Both ranges come before the value is set: the Qt default ends at 99 and would cut a volume
    // of 100.
    sldVolume->setRange(PlayerOptions::MinVolume, PlayerOptions::MaxVolume);
    spnVolume->setRange(PlayerOptions::MinVolume, PlayerOptions::MaxVolume);
    spnVolume->setSuffix(QStringLiteral(" %"));
    // The two editors drive each other. This ends by itself, because setValue emits valueChanged
    // only when the value really changes.
    connect(sldVolume, &QSlider::valueChanged, spnVolume, &QSpinBox::setValue);
    connect(spnVolume, qOverload<int>(&QSpinBox::valueChanged), sldVolume, &QSlider::setValue);
    // Set after connecting, so the slider follows without a call of its own.
    spnVolume->setValue(options.volume);

    cmbAudioOutput->addItem(tr("auto (the first output that works)"), PlayerOptions::AutoOutput);
    cmbAudioOutput->addItem(tr("null (plays with no sound device)"), PlayerOptions::NullOutput);
    // A saved output the list lacks is added under its bare name, so it stays selected even if the
    // engine never reports it.
    if (cmbAudioOutput->findData(options.audioOutput) < 0)
        cmbAudioOutput->addItem(options.audioOutput, options.audioOutput);
    cmbAudioOutput->setCurrentIndex(cmbAudioOutput->findData(options.audioOutput));

    auto* volumeRow = new QHBoxLayout;
    volumeRow->addWidget(sldVolume, 1);
    volumeRow->addWidget(spnVolume);
    auto* form = new QFormLayout;
    // The field of this row is a layout, for which the form sets no buddy, so the label's shortcut
    // is tied to the spin box by hand.
    auto* lblVolume = new QLabel(tr("&Volume:"), this);
    lblVolume->setObjectName(QStringLiteral("lblVolume"));
    lblVolume->setBuddy(spnVolume);
    form->addRow(lblVolume, volumeRow);
    form->addRow(tr("&Audio output:"), cmbAudioOutput);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void PlayerOptionsDialog::SetAudioOutputs(const QList<QPair<QString, QString>>& outputs) {
    for (const auto& [name, description] : outputs) {
        // Names already listed keep their entry and label. Names that fail the check are not
        // offered, because Load would not read them back.
        if (cmbAudioOutput->findData(name) >= 0 || !PlayerOptions::IsValidAudioOutput(name))
            continue;
        // The two-argument arg fills both places in one pass, so a "%2" inside a device name stays
        // as it is.
        cmbAudioOutput->addItem(description.isEmpty() ? name : tr("%1 (%2)").arg(name, description),
                                name);
    }
}

// Each dimension takes the larger of the current size and the hint: 500x200 with a hint of 420x260
// becomes 500x260, so a dialog the user enlarged does not shrink.
bool PlayerOptionsDialog::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // The engine's outputs arrive after the dialog shows, some with long device names: it grows
    // to show them whole (by itself a dialog grows only to its minimum size).
    if (event->type() == QEvent::LayoutRequest)
        resize(size().expandedTo(sizeHint()));
    return handled;
}

// hardwareDecoding has no editor here and comes back as false, whatever the constructor was given.
PlayerOptions PlayerOptionsDialog::Options() const {
    PlayerOptions options;
    options.volume = spnVolume->value();
    options.audioOutput = cmbAudioOutput->currentData().toString();
    return options;
}
