/*
 * Builds the dialog in code, fills it from the store and turns its controls back into a
 * TranscriptionOptions. Changes to the controls run one shared handler that redraws the example
 * mark and enables Apply. Options reads the controls, and both the example and the storing work
 * from what it returns. The constructor's order matters: controls first, then the stored values,
 * then Apply disabled, since filling the controls can set off the same handler as the typist's
 * edits.
 */
#include "frmTranscriptionSettings.h"

#include "FormControls.h"
#include "KeyChoiceTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The example mark shows this position: past an hour, with a tenth, so every part shows.
constexpr double ExamplePosition = 3723.4;

// One decimal matches the tenths the settings are given in. The arrows move by half a second, but
// 0.3 can still be typed. The range holds typed values too, so a box cannot yield less than 0 or
// more than max.
QDoubleSpinBox* AddSeconds(QWidget* parent, const char* objectName, double max) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(objectName));
    box->setRange(0, max);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(frmTranscriptionSettings::tr(" s"));
    return box;
}

QCheckBox* AddSwitch(QWidget* parent, const char* objectName, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(objectName));
    return box;
}

QPushButton* AddButton(QWidget* parent, const char* objectName, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(objectName));
    return button;
}

} // namespace

frmTranscriptionSettings::frmTranscriptionSettings(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTranscriptionSettings"));
    setWindowTitle(tr("Transcription Settings"));
    // Closing destroys the dialog, so a pointer kept elsewhere must notice that, as a QPointer
    // does. Edits not applied go with it.
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();
    ShowOptions(TranscriptionOptions::Load());
    // A stored backstep of 2 s, for instance, has just moved its box from 0 and so enabled the
    // button, though the typist has edited nothing.
    cmdApply_->setEnabled(false);
}

void frmTranscriptionSettings::BuildControls() {
    // The controls are created in the order they stand on the form, because Qt's default tab order
    // follows creation.
    spnBackstep_ = AddSeconds(this, "spnBackstep", TranscriptionOptions::MaxBackstepSeconds);
    spnBackstep_->setToolTip(tr("Playback steps back this far whenever it is paused, so that you "
                                "hear the last words again"));
    cmbTimestampFormat_ = new QComboBox(this);
    cmbTimestampFormat_->setObjectName(QStringLiteral("cmbTimestampFormat"));
    // The format's number travels as the item's data, so reading and selecting a format do not
    // depend on the order of the rows.
    for (Timestamp::Format format : Timestamp::Formats())
        cmbTimestampFormat_->addItem(Timestamp::Pattern(format), static_cast<int>(format));
    spnTimestampOffset_ =
        AddSeconds(this, "spnTimestampOffset", TranscriptionOptions::MaxTimestampOffsetSeconds);
    spnTimestampOffset_->setToolTip(
        tr("Added to every timestamp, for a recording that starts during a hearing"));
    lblTimestampExample_ = new QLabel(this);
    lblTimestampExample_->setObjectName(QStringLiteral("lblTimestampExample"));
    chkResume_ = AddSwitch(this, "chkResume", tr("&Resume a file where you left off"));
    chkRememberRate_ = AddSwitch(this, "chkRememberRate", tr("Re&member the playback rate"));
    tblKeys_ = new KeyChoiceTable(this);
    tblKeys_->setObjectName(QStringLiteral("tblKeys"));
    tblKeys_->setToolTip(tr("Click an action, then press the key that should run it from any "
                            "program"));
    cmdClearKey_ = AddButton(this, "cmdClearKey", tr("&No Key"));
    cmdDefaultKeys_ = AddButton(this, "cmdDefaultKeys", tr("&Default Keys"));

    auto* form = new QFormLayout;
    form->addRow(tr("&Back step when paused:"), spnBackstep_);
    form->addRow(tr("Timestamp &format:"), cmbTimestampFormat_);
    form->addRow(tr("Timestamp o&ffset:"), spnTimestampOffset_);
    form->addRow(tr("Example:"), lblTimestampExample_);
    form->addRow(chkResume_);
    form->addRow(chkRememberRate_);
    auto* keyLabel = new QLabel(tr("&Keys that work in every program:"), this);
    // A label added as a row of its own gets no buddy from QFormLayout, unlike the captions above;
    // without this line its Alt key would not reach the table.
    keyLabel->setBuddy(tblKeys_);
    form->addRow(keyLabel);
    form->addRow(tblKeys_);
    auto* keyButtons = new QHBoxLayout;
    keyButtons->addWidget(cmdClearKey_);
    keyButtons->addWidget(cmdDefaultKeys_);
    keyButtons->addStretch();
    form->addRow(keyButtons);

    cmdOK_ = AddButton(this, "cmdOK", tr("&OK"));
    cmdOK_->setDefault(true);
    cmdCancel_ = AddButton(this, "cmdCancel", tr("&Cancel"));
    cmdApply_ = AddButton(this, "cmdApply", tr("&Apply"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    buttons->addWidget(cmdApply_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Captures only this, so the copies held by the connections stay usable after BuildControls
    // returns. It is connected last because ShowExample reads the controls through Options:
    // filling the format list above already changes its current index, and must not run the
    // handler on a half-built dialog.
    const auto changed = [this] {
        ShowExample();
        cmdApply_->setEnabled(true);
    };
    for (QDoubleSpinBox* box : {spnBackstep_, spnTimestampOffset_})
        connect(box, &QDoubleSpinBox::valueChanged, this, changed);
    connect(cmbTimestampFormat_, &QComboBox::currentIndexChanged, this, changed);
    for (QCheckBox* box : {chkResume_, chkRememberRate_})
        connect(box, &QCheckBox::toggled, this, changed);
    connect(tblKeys_, &KeyChoiceTable::Changed, this, changed);
    connect(tblKeys_, &KeyChoiceTable::Choosing, this, &frmTranscriptionSettings::ChoosingKey);
    connect(tblKeys_, &KeyChoiceTable::Refused, this, [this](const QString& reason) {
        FormControls::ShowMessage(this, "msgKeyRefused", QMessageBox::Information, windowTitle(),
                                  reason);
    });
    connect(cmdClearKey_, &QPushButton::clicked, tblKeys_, &KeyChoiceTable::ClearCurrent);
    // Changes only what the table shows: the defaults are stored by OK or Apply, and Cancel drops
    // them. The handler is called directly, so Apply is enabled whether or not the table reports
    // choices set from code.
    connect(cmdDefaultKeys_, &QPushButton::clicked, this, [this, changed] {
        tblKeys_->SetChoices(KeyChoices::Defaults());
        changed();
    });
    // Closes only once the settings are stored; after a failure the dialog stays open with the
    // edits in it.
    connect(cmdOK_, &QPushButton::clicked, this, [this] {
        if (Apply())
            close();
    });
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdApply_, &QPushButton::clicked, this, &frmTranscriptionSettings::Apply);
}

void frmTranscriptionSettings::ShowOptions(const TranscriptionOptions& options) {
    spnBackstep_->setValue(options.backstepSeconds);
    // Finds the row by the format's number. A format missing from the list would give -1, which
    // leaves the box with nothing selected.
    cmbTimestampFormat_->setCurrentIndex(
        cmbTimestampFormat_->findData(static_cast<int>(options.timestampFormat)));
    spnTimestampOffset_->setValue(options.timestampOffsetSeconds);
    chkResume_->setChecked(options.resume);
    chkRememberRate_->setChecked(options.rememberRate);
    tblKeys_->SetChoices(options.keys);
    // The setters signal only real changes. If each stored value equals what its control already
    // shows, none of them runs the handler, and the label would stay empty without this call.
    ShowExample();
}

// Uses the values on screen, stored or not. The position is 3600 + 120 + 3.4 seconds; with an
// offset of 60 the mark is made for 3783.4, while the words beside it go on naming the place in
// the recording.
void frmTranscriptionSettings::ShowExample() {
    const TranscriptionOptions options = Options();
    lblTimestampExample_->setText(
        tr("%1 for 1 hour, 2 minutes and 3.4 seconds into the recording")
            .arg(Timestamp::Text(ExamplePosition, options.timestampOffsetSeconds,
                                 options.timestampFormat)));
}

// Must set each field of TranscriptionOptions: Save writes them all, so one left out here would
// overwrite the typist's stored value with its default.
TranscriptionOptions frmTranscriptionSettings::Options() const {
    TranscriptionOptions options;
    options.backstepSeconds = spnBackstep_->value();
    options.timestampFormat =
        static_cast<Timestamp::Format>(cmbTimestampFormat_->currentData().toInt());
    options.timestampOffsetSeconds = spnTimestampOffset_->value();
    options.resume = chkResume_->isChecked();
    options.rememberRate = chkRememberRate_->isChecked();
    options.keys = tblKeys_->Choices();
    return options;
}

bool frmTranscriptionSettings::Apply() {
    // Read once, so that the values sent to listeners are exactly those stored.
    const TranscriptionOptions options = Options();
    if (!options.Save()) {
        FormControls::ShowMessage(this, "msgTranscriptionProblem", QMessageBox::Warning,
                                  windowTitle(),
                                  tr("The transcription settings could not be stored in the "
                                     "settings file."));
        // Apply stays enabled and no signal goes out, so the running program keeps its former
        // settings and the typist can try again.
        return false;
    }
    cmdApply_->setEnabled(false);
    Q_EMIT OptionsApplied(options);
    return true;
}
