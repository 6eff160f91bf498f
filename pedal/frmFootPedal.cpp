/*
 * Edits the stored pedal options in a window that also mirrors live pedal state. The constructor
 * builds the controls, fills them from the store and then follows the source's signals. Edits stay
 * in the controls, and a change to a mapping, timing or device control turns Apply on. Apply
 * collects them through Options, saves them and only then announces them with OptionsApplied.
 * Learn mode joins the same path: the next press copies the chosen action into that pedal's list,
 * where it waits for OK or Apply like an edit by hand.
 */
#include "frmFootPedal.h"

#include "ActionTable.h"
#include "FootPedalSource.h"
#include "FormControls.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

std::size_t Index(Pedal pedal) {
    return static_cast<std::size_t>(pedal);
}

QString PedalName(Pedal pedal) {
    switch (pedal) {
    case Pedal::Left:
        return frmFootPedal::tr("Left");
    case Pedal::Middle:
        return frmFootPedal::tr("Middle");
    case Pedal::Right:
        return frmFootPedal::tr("Right");
    }
    return {};
}

QString ActionName(const QString& action) {
    if (action == PedalOptions::None)
        return frmFootPedal::tr("Nothing");
    if (action == PedalOptions::PlayWhileHeld)
        return frmFootPedal::tr("Play While Held");
    return ActionTable::Caption(action);
}

QString ActionShown(const QComboBox* list) {
    return list->currentData().toString();
}

// Selects by the id kept as item data, so the translated text plays no part. For an id the list
// lacks, findData gives -1, which clears the selection, and ActionShown then returns an empty
// string.
void ShowAction(QComboBox* list, const QString& action) {
    list->setCurrentIndex(list->findData(action));
}

} // namespace

frmFootPedal::frmFootPedal(FootPedalSource& source, QWidget* parent)
    : QDialog(parent), source_(source) {
    setObjectName(QStringLiteral("frmFootPedal"));
    setWindowTitle(tr("Foot Pedal"));
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();
    ShowOptions(PedalOptions::Load());
    ShowDevices();
    // Pedals already down when the dialog opens sent their press earlier, so their lights are set
    // from the device list here.
    for (const PedalDevice& device : source_.Devices())
        for (Pedal pedal : device.pressed)
            ShowPressed(pedal, true);
    // Filling the controls above can fire their change signals, which enable Apply; switching it
    // off has to come after that, or an untouched dialog would look edited.
    cmdApply_->setEnabled(false);

    // Refreshes the list of pedals found; the "Other pedal" choices are read once, when
    // ShowOptions runs, and stay as they were.
    connect(&source_, &FootPedalSource::PedalsChanged, this, &frmFootPedal::ShowDevices);
    connect(&source_, &FootPedalSource::PedalPressed, this, [this](Pedal pedal) {
        ShowPressed(pedal, true);
        if (learning_)
            Learn(pedal);
    });
    connect(&source_, &FootPedalSource::PedalReleased, this,
            [this](Pedal pedal) { ShowPressed(pedal, false); });
}

void frmFootPedal::BuildControls() {
    auto* found = new QGroupBox(tr("Pedals found"), this);
    lstPedals_ = new QTreeWidget(found);
    lstPedals_->setObjectName(QStringLiteral("lstPedals"));
    lstPedals_->setHeaderLabels({tr("Pedal"), tr("USB id"), tr("State")});
    lstPedals_->setRootIsDecorated(false);
    lstPedals_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lblPedalProblem_ = new QLabel(found);
    lblPedalProblem_->setObjectName(QStringLiteral("lblPedalProblem"));
    lblPedalProblem_->setWordWrap(true);
    lblPedalProblem_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cmbDevice_ = new QComboBox(found);
    cmbDevice_->setObjectName(QStringLiteral("cmbDevice"));
    cmbDevice_->setToolTip(tr("A pedal of another model: the input device it is"));
    auto* lblDevice = new QLabel(tr("Other &pedal:"), found);
    lblDevice->setObjectName(QStringLiteral("lblDevice"));
    lblDevice->setBuddy(cmbDevice_);
    // cmdApply_ is still null at this point. The slot reads it when it fires, so this list must
    // stay unfilled until BuildControls is done; ShowInputDevices fills it afterwards.
    connect(cmbDevice_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { cmdApply_->setEnabled(true); });
    auto* deviceRow = new QHBoxLayout;
    deviceRow->addWidget(lblDevice);
    deviceRow->addWidget(cmbDevice_, 1);
    auto* foundLayout = new QVBoxLayout(found);
    foundLayout->addWidget(lstPedals_);
    foundLayout->addWidget(lblPedalProblem_);
    foundLayout->addLayout(deviceRow);

    auto* mapping = new QGroupBox(tr("What each pedal does"), this);
    auto* grid = new QGridLayout(mapping);
    // These go into object names such as cmbLeftPedal, which must not vary with the language as
    // PedalName does.
    static const std::array<const char*, PedalCount> names{"Left", "Middle", "Right"};
    for (int i = 0; i < PedalCount; ++i) {
        const auto pedal = static_cast<Pedal>(i);
        const QString name = QLatin1String(names[Index(pedal)]);
        auto* label = new QLabel(tr("%1 pedal:").arg(PedalName(pedal)), mapping);
        label->setObjectName(QStringLiteral("lbl%1Pedal").arg(name));
        cmbPedal_[Index(pedal)] = AddActionList(qPrintable(QStringLiteral("cmb%1Pedal").arg(name)));
        // Connected after AddActionList has filled the list: adding the first item selects it and
        // emits currentIndexChanged, and cmdApply_ does not exist yet.
        connect(cmbPedal_[Index(pedal)], qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this] { cmdApply_->setEnabled(true); });
        label->setBuddy(cmbPedal_[Index(pedal)]);
        QLabel*& light = lblPressed_[Index(pedal)];
        light = new QLabel(QStringLiteral("\u25cf"), mapping);
        light->setObjectName(QStringLiteral("lbl%1Pressed").arg(name));
        light->setToolTip(tr("Lit while this pedal is held"));
        ShowPressed(pedal, false);
        grid->addWidget(label, i, 0);
        grid->addWidget(cmbPedal_[Index(pedal)], i, 1);
        grid->addWidget(light, i, 2);
    }
    cmbLearnAction_ = AddActionList("cmbLearnAction");
    cmdLearn_ = new QPushButton(tr("&Learn"), mapping);
    cmdLearn_->setObjectName(QStringLiteral("cmdLearn"));
    cmdLearn_->setCheckable(true);
    cmdLearn_->setToolTip(
        tr("Choose an action, click Learn, then press the pedal that is to do it"));
    lblLearn_ = new QLabel(mapping);
    lblLearn_->setObjectName(QStringLiteral("lblLearn"));
    lblLearn_->setWordWrap(true);
    grid->addWidget(cmdLearn_, PedalCount, 0);
    grid->addWidget(cmbLearnAction_, PedalCount, 1);
    grid->addWidget(lblLearn_, PedalCount + 1, 0, 1, 3);
    connect(cmdLearn_, &QPushButton::toggled, this, &frmFootPedal::SetLearning);

    spnRepeat_ = new QSpinBox(this);
    spnRepeat_->setObjectName(QStringLiteral("spnRepeat"));
    spnRepeat_->setRange(PedalOptions::MinRepeatMs, PedalOptions::MaxRepeatMs);
    spnRepeat_->setSingleStep(50);
    spnRepeat_->setSuffix(tr(" ms"));
    spnBackstep_ = new QDoubleSpinBox(this);
    spnBackstep_->setObjectName(QStringLiteral("spnBackstep"));
    spnBackstep_->setRange(0, PedalOptions::MaxBackstepSeconds);
    spnBackstep_->setDecimals(1);
    spnBackstep_->setSingleStep(0.5);
    spnBackstep_->setSuffix(tr(" s"));
    auto* timing = new QFormLayout;
    timing->addRow(tr("&Repeat rewind and fast forward every:"), spnRepeat_);
    timing->addRow(tr("&Back step when play while held is released:"), spnBackstep_);
    // setRange above lifts the box from 0 to its minimum of 100 and so emits valueChanged.
    // Connecting before it would call through the null cmdApply_.
    connect(spnRepeat_, qOverload<int>(&QSpinBox::valueChanged), this,
            [this] { cmdApply_->setEnabled(true); });
    connect(spnBackstep_, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this] { cmdApply_->setEnabled(true); });

    cmdOK_ = new QPushButton(tr("&OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setDefault(true);
    cmdCancel_ = new QPushButton(tr("&Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdApply_ = new QPushButton(tr("&Apply"), this);
    cmdApply_->setObjectName(QStringLiteral("cmdApply"));
    connect(cmdOK_, &QPushButton::clicked, this, [this] {
        if (Apply())
            close();
    });
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdApply_, &QPushButton::clicked, this, &frmFootPedal::Apply);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    buttons->addWidget(cmdApply_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(found);
    layout->addWidget(mapping);
    layout->addLayout(timing);
    layout->addLayout(buttons);
}

QComboBox* frmFootPedal::AddActionList(const char* objectName) {
    auto* list = new QComboBox(this);
    list->setObjectName(QLatin1String(objectName));
    for (const QString& action : PedalOptions::Actions())
        list->addItem(ActionName(action), action);
    return list;
}

void frmFootPedal::ShowOptions(const PedalOptions& options) {
    for (int i = 0; i < PedalCount; ++i)
        ShowAction(cmbPedal_[static_cast<std::size_t>(i)], options.ActionOf(static_cast<Pedal>(i)));
    // The learn list is not a stored option: it starts at Play While Held whatever the settings
    // hold, and changing it leaves Apply alone.
    ShowAction(cmbLearnAction_, PedalOptions::PlayWhileHeld);
    spnRepeat_->setValue(options.repeatMs);
    // The box keeps one decimal, so a stored 2.34 becomes 2.3 here, and Options would hand back
    // 2.3.
    spnBackstep_->setValue(options.backstepSeconds);
    ShowInputDevices(options.devicePath);
}

void frmFootPedal::ShowInputDevices(const QString& chosen) {
    cmbDevice_->clear();
    cmbDevice_->addItem(tr("(none: the known models only)"), QString());
    QStringList paths = source_.InputDevices();
    // A path in the settings stays on offer while its device is away.
    if (!chosen.isEmpty() && !paths.contains(chosen))
        paths.prepend(chosen);
    // The file name is shown and the full path kept as data: /dev/input/event5 appears as event5.
    for (const QString& path : std::as_const(paths))
        cmbDevice_->addItem(QFileInfo(path).fileName(), path);
    cmbDevice_->setCurrentIndex(std::max(0, cmbDevice_->findData(chosen)));
}

// Starts from the defaults, but all four fields are then overwritten from the controls, so a new
// option needs a line here as well as in ShowOptions.
PedalOptions frmFootPedal::Options() const {
    PedalOptions options;
    for (int i = 0; i < PedalCount; ++i)
        options.ActionOf(static_cast<Pedal>(i)) =
            ActionShown(cmbPedal_[static_cast<std::size_t>(i)]);
    options.repeatMs = spnRepeat_->value();
    options.backstepSeconds = spnBackstep_->value();
    options.devicePath = cmbDevice_->currentData().toString();
    return options;
}

// Rebuilds the whole list from a snapshot of the source. The State column is worked out here
// alone; ShowPressed changes just the lights.
void frmFootPedal::ShowDevices() {
    const QList<PedalDevice> devices = source_.Devices();
    lstPedals_->clear();
    QStringList problems;
    for (const PedalDevice& device : devices) {
        QStringList pressed;
        for (Pedal pedal : device.pressed)
            pressed << PedalName(pedal);
        // A problem outranks held pedals: a device with one shows "not read" even if its pressed
        // list is not empty. Without a problem, Left and Right down give "held: Left, Right".
        const QString state = !device.problem.isEmpty() ? tr("not read")
                              : pressed.isEmpty()       ? tr("ready")
                                                  : tr("held: %1").arg(pressed.join(tr(", ")));
        auto* item = new QTreeWidgetItem(lstPedals_, {device.name, device.usbId, state});
        item->setToolTip(2, device.problem);
        if (!device.problem.isEmpty() && !problems.contains(device.problem))
            problems << device.problem;
    }
    if (devices.isEmpty())
        problems << tr("No foot pedal found. Plug in a supported pedal (see README, \"Foot "
                       "pedals\"), or name its device as \"Foot Pedal Device\" in the settings.");
    lblPedalProblem_->setText(problems.join(QLatin1Char('\n')));
    lblPedalProblem_->setVisible(!problems.isEmpty());
    FormControls::GrowToFit(*this);
}

void frmFootPedal::ShowPressed(Pedal pedal, bool pressed) {
    lblPressed_[Index(pedal)]->setEnabled(pressed);
}

void frmFootPedal::SetLearning(bool learning) {
    // Ends the loop between button and state: setChecked below can emit toggled, which calls this
    // method again, and that call stops here because learning_ already has the new value. Were
    // learning_ set after setChecked, LearningChanged would go out twice when Learn ends the mode.
    if (learning == learning_)
        return;
    learning_ = learning;
    cmdLearn_->setChecked(learning);
    if (learning)
        lblLearn_->setText(tr("Press the pedal that is to do \"%1\".")
                               .arg(ActionName(ActionShown(cmbLearnAction_))));
    Q_EMIT LearningChanged(learning);
}

void frmFootPedal::Learn(Pedal pedal) {
    // Read at the press, not when Learn was clicked, so a choice changed in between counts.
    const QString action = ActionShown(cmbLearnAction_);
    // Changes the list as a hand edit would, which enables Apply; if the pedal had this action
    // already, nothing changes and Apply stays as it was.
    ShowAction(cmbPedal_[Index(pedal)], action);
    lblLearn_->setText(
        tr("%1 pedal: \"%2\". OK or Apply keeps it.").arg(PedalName(pedal), ActionName(action)));
    SetLearning(false);
}

bool frmFootPedal::Apply() {
    const PedalOptions options = Options();
    // Saving comes before the signal, so listeners get options that are already stored. On failure
    // nothing is sent, and the edits stay in the controls for another try.
    if (!options.Save()) {
        FormControls::ShowMessage(this, "msgFootPedalProblem", QMessageBox::Warning, windowTitle(),
                                  tr("The foot pedal options could not be stored in the settings "
                                     "file."));
        return false;
    }
    cmdApply_->setEnabled(false);
    Q_EMIT OptionsApplied(options);
    return true;
}

void frmFootPedal::hideEvent(QHideEvent* event) {
    // PedalSupport turns the pedals' actions off while learning, so hiding the dialog in that mode
    // without this call would leave them off. When not learning, SetLearning returns at once and
    // sends nothing.
    SetLearning(false);
    QDialog::hideEvent(event);
}
