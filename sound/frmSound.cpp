#include "frmSound.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int BoostStep = 10;

QCheckBox* CheckBox(const QString& text, const char* name, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

frmSound::frmSound(const SoundOptions& options, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSound"));
    setWindowTitle(tr("Sound"));
    setModal(false);

    auto* clarity = new QGroupBox(tr("Clearer speech"), this);
    chkSpeechBand = CheckBox(tr("&Speech band (removes hum and hiss)"), "chkSpeechBand", clarity);
    chkNoiseReduction = CheckBox(tr("&Noise reduction"), "chkNoiseReduction", clarity);
    chkLevelVoices =
        CheckBox(tr("&Level voices (quiet and loud speakers alike)"), "chkLevelVoices", clarity);
    sldBoost = new QSlider(Qt::Horizontal, clarity);
    sldBoost->setObjectName(QStringLiteral("sldBoost"));
    sldBoost->setRange(ClaritySwitches::MinBoostPercent, ClaritySwitches::MaxBoostPercent);
    sldBoost->setSingleStep(BoostStep);
    sldBoost->setPageStep(5 * BoostStep);
    lblBoost = new QLabel(clarity);
    lblBoost->setObjectName(QStringLiteral("lblBoost"));
    lblBoost->setMinimumWidth(lblBoost->fontMetrics().horizontalAdvance(QStringLiteral("300 %")));
    cmbChannel = new QComboBox(clarity);
    cmbChannel->setObjectName(QStringLiteral("cmbChannel"));
    cmbChannel->addItem(tr("Both"), int(ClaritySwitches::Channel::Both));
    cmbChannel->addItem(tr("Left only"), int(ClaritySwitches::Channel::Left));
    cmbChannel->addItem(tr("Right only"), int(ClaritySwitches::Channel::Right));
    cmbChannel->addItem(tr("Mixed to mono"), int(ClaritySwitches::Channel::Mono));
    auto* boostRow = new QHBoxLayout;
    boostRow->addWidget(sldBoost, 1);
    boostRow->addWidget(lblBoost);
    auto* clarityForm = new QFormLayout(clarity);
    clarityForm->addRow(chkSpeechBand);
    clarityForm->addRow(chkNoiseReduction);
    clarityForm->addRow(chkLevelVoices);
    // A row of two controls: its caption's letter goes to the slider.
    auto* boostCaption = new QLabel(tr("Volume &boost:"), clarity);
    boostCaption->setObjectName(QStringLiteral("lblBoostCaption"));
    boostCaption->setBuddy(sldBoost);
    clarityForm->addRow(boostCaption, boostRow);
    clarityForm->addRow(tr("&Channel:"), cmbChannel);

    auto* moving = new QGroupBox(tr("Loops and phrases"), this);
    spnLoopSeconds = new QSpinBox(moving);
    spnLoopSeconds->setObjectName(QStringLiteral("spnLoopSeconds"));
    spnLoopSeconds->setRange(SoundSettings::LoopSeconds.min, SoundSettings::LoopSeconds.max);
    spnLoopSeconds->setSuffix(tr(" s"));
    spnPhrasePause = new QDoubleSpinBox(moving);
    spnPhrasePause->setObjectName(QStringLiteral("spnPhrasePause"));
    spnPhrasePause->setRange(SoundSettings::PhrasePause.min, SoundSettings::PhrasePause.max);
    spnPhrasePause->setDecimals(1);
    spnPhrasePause->setSingleStep(0.1);
    spnPhrasePause->setSuffix(tr(" s"));
    chkSkipPauses = CheckBox(tr("S&kip pauses while playing"), "chkSkipPauses", moving);
    auto* movingForm = new QFormLayout(moving);
    movingForm->addRow(tr("Loop the &last:"), spnLoopSeconds);
    movingForm->addRow(tr("&Pause between phrases:"), spnPhrasePause);
    movingForm->addRow(chkSkipPauses);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btnClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(clarity);
    layout->addWidget(moving);
    layout->addWidget(buttons);

    ShowOptions(options);
    for (QCheckBox* box : {chkSpeechBand, chkNoiseReduction, chkLevelVoices, chkSkipPauses})
        connect(box, &QCheckBox::toggled, this, &frmSound::SendEdited);
    connect(sldBoost, &QSlider::valueChanged, this, [this](int percent) {
        ShowBoost(percent);
        SendEdited();
    });
    connect(cmbChannel, &QComboBox::currentIndexChanged, this, &frmSound::SendEdited);
    connect(spnLoopSeconds, &QSpinBox::valueChanged, this, &frmSound::SendEdited);
    connect(spnPhrasePause, &QDoubleSpinBox::valueChanged, this, &frmSound::SendEdited);
}

void frmSound::ShowOptions(const SoundOptions& options) {
    m_showing = true;
    chkSpeechBand->setChecked(options.clarity.speechBand);
    chkNoiseReduction->setChecked(options.clarity.noiseReduction);
    chkLevelVoices->setChecked(options.clarity.levelVoices);
    sldBoost->setValue(options.clarity.boostPercent);
    ShowBoost(options.clarity.boostPercent);
    cmbChannel->setCurrentIndex(cmbChannel->findData(int(options.clarity.channel)));
    spnLoopSeconds->setValue(options.loopSeconds);
    spnPhrasePause->setValue(options.phrasePause);
    chkSkipPauses->setChecked(options.skipPauses);
    m_showing = false;
}

SoundOptions frmSound::Edited() const {
    SoundOptions options;
    options.clarity.speechBand = chkSpeechBand->isChecked();
    options.clarity.noiseReduction = chkNoiseReduction->isChecked();
    options.clarity.levelVoices = chkLevelVoices->isChecked();
    options.clarity.boostPercent = sldBoost->value();
    options.clarity.channel = ClaritySwitches::Channel(cmbChannel->currentData().toInt());
    options.loopSeconds = spnLoopSeconds->value();
    options.phrasePause = std::round(spnPhrasePause->value() * 10) / 10;
    options.skipPauses = chkSkipPauses->isChecked();
    return options;
}

void frmSound::SendEdited() {
    if (!m_showing)
        Q_EMIT OptionsEdited(Edited());
}

void frmSound::ShowBoost(int percent) {
    lblBoost->setText(tr("%1 %").arg(percent));
}
