/*
 * Builds the main window and keeps its display in step with the player. The constructor makes the
 * controls, then the menus, then sizes the window and connects the player; the menus read the
 * waveform's state, so that order matters. The player's signals and two timers lead to
 * UpdateTitleProgress and UpdateStatusLine, which read position and length afresh from the player
 * rather than keep copies. The rate list holds the chosen rate: a change of its selection, and
 * several of the player's signals, send it on through SendSelectedRate. Menu choices, drops and
 * answers mostly leave as signals; the profile, About and web items are handled here.
 */
#include "frmMain.h"

#include "ActionTable.h"
#include "ClockText.h"
#include "ElidedLabel.h"
#include "FormControls.h"
#include "MediaPlayerControl.h"
#include "OpenFailureMessage.h"
#include "PlayRate.h"
#include "Redaction.h"
#include "SettingsAccess.h"
#include "TimeRemaining.h"
#include "TitleProgress.h"
#include "Twips.h"
#include "WaveformSettings.h"
#include "WaveformView.h"
#include "frmAbout.h"
#include "frmProfile.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <utility>

// No slash at the end: OpenWebLink appends paths that begin with one.
const QString frmMain::MakerWebSite = QStringLiteral("https://www.corvane.example");

namespace {

// The waveform's place under the player, in twips; the window grows by it.
constexpr int WaveformTop = 720 + 1455 + 120;
// With WaveformTop at 720 + 1455 + 120 = 2295, the waveform ends at 2295 + 1200 = 3495 twips.
constexpr int WaveformHeight = 1200;

// The object name is more than a label: SetRecentNames finds the Exit item by it, so renaming an
// item here can break a lookup elsewhere.
QAction* AddItem(QMenu* menu, const char* objectName, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(objectName));
    return action;
}

void AddLine(QMenu* menu, const char* objectName) {
    menu->addSeparator()->setObjectName(QLatin1String(objectName));
}

QMenu* AddMenu(QMenuBar* bar, const char* objectName, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(objectName));
    return menu;
}

} // namespace

// The player is stored before the body runs, because BuildControls already places it and hands it
// to the waveform. The window flags leave out a maximize button, which suits the fixed size set by
// ShowWaveform.
frmMain::frmMain(MediaPlayerControl* player, PeaksSource& peaks, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      MediaPlayer_(player) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(TitleProgress::DesignCaption);
    setAcceptDrops(true);
    cmndlg_.DialogTitle = tr("Open Voice Dictation File or URL");
    BuildControls(peaks);
    BuildMenus();
    // Once the menu bar is there, so that the window's fixed size has room for it.
    ShowWaveform(waveform_->isVisibleTo(this));
    ConnectPlayer();
    // SendSelectedRate is connected by now, so if this changes the selection the player gets the
    // normal rate at once.
    cmbPlayRate_->setCurrentText(PlayRate::NormalRate);
    // Connected last, so that choosing the initial rate above does not go out as PlayRateChosen,
    // as though the typist had picked it.
    connect(cmbPlayRate_, &QComboBox::currentTextChanged, this, &frmMain::PlayRateChosen);
}

// BuildControls made the player a child of the frame, and Qt deletes children with their parent.
// Taking it out here leaves it to its owner; the player must therefore still exist when the window
// is destroyed.
frmMain::~frmMain() {
    MediaPlayer_->setParent(nullptr);
}

// Places the controls at fixed positions given in twips. The frame becomes the central widget, so
// the window owns it and, through it, the controls made inside it.
void frmMain::BuildControls(PeaksSource& peaks) {
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frameMain"));
    setCentralWidget(frame);
    const QFont font = Twips::FormFont();

    lblFileName_ = new QLabel(tr("File Name:"), frame);
    lblFileName_->setObjectName(QStringLiteral("lblFileName"));
    lblFileName_->setFont(font);
    lblFileName_->move(Twips::ToPixels(120), Twips::ToPixels(120));

    txtFileName_ = new QLineEdit(frame);
    txtFileName_->setObjectName(QStringLiteral("txtFileName"));
    txtFileName_->setFont(font);
    // Disabled, so the box only displays the name; a name is chosen through the Open button, the
    // File menu or a drop.
    txtFileName_->setEnabled(false);
    txtFileName_->setGeometry(Twips::Rect(120, 360, 3975, 285));

    cmdOpen_ = FormControls::AddButton(frame, "cmdOpen", QStringLiteral("..."),
                                       Twips::Rect(4080, 360, 255, 290));
    cmdOpen_->setToolTip(tr("Open File or URL"));
    connect(cmdOpen_, &QPushButton::clicked, this, &frmMain::OpenChosen);

    lblPlayRate_ = new QLabel(tr("Playback Rate:"), frame);
    lblPlayRate_->setObjectName(QStringLiteral("lblPlayRate"));
    lblPlayRate_->setFont(font);
    lblPlayRate_->move(Twips::ToPixels(4560), Twips::ToPixels(120));

    cmbPlayRate_ = new QComboBox(frame);
    cmbPlayRate_->setObjectName(QStringLiteral("cmbPlayRate"));
    cmbPlayRate_->setFont(font);
    cmbPlayRate_->addItems(PlayRate::Items);
    cmbPlayRate_->setGeometry(Twips::Rect(4560, 360, 1095, 315));
    // Connected after the items are in, because adding the first item to an empty list selects it
    // and would send that rate to the player.
    connect(cmbPlayRate_, &QComboBox::currentIndexChanged, this, &frmMain::SendSelectedRate);

    MediaPlayer_->setParent(frame);
    MediaPlayer_->setObjectName(QStringLiteral("MediaPlayer"));
    MediaPlayer_->setGeometry(Twips::Rect(120, 720, 5610, 1455));

    // The two calls chain the focus order: rate list, Open button, player.
    setTabOrder(cmbPlayRate_, cmdOpen_);
    setTabOrder(cmdOpen_, MediaPlayer_);

    tmrTitle_ = new QTimer(this);
    tmrTitle_->setObjectName(QStringLiteral("tmrTitle"));
    // This timer runs for the window's whole life, playing or not. It also drives the status line
    // below, so both displays catch up within about a second even when the player signals nothing.
    tmrTitle_->setInterval(1000);
    connect(tmrTitle_, &QTimer::timeout, this, &frmMain::UpdateTitleProgress);
    tmrTitle_->start();

    waveform_ = new WaveformView(*MediaPlayer_, peaks, frame);
    waveform_->setGeometry(Twips::Rect(120, WaveformTop, 5610, WaveformHeight));
    // The stored setting decides whether the waveform starts out shown; the constructor and
    // BuildMenus read the state back from the widget instead of the setting.
    waveform_->setVisible(SettingsSchema::Read(WaveformSettings::ShowWaveform));

    // Below the form: the position and the time left at the rate chosen; the caption keeps its
    // percent.
    lblPosition_ = new QLabel(this);
    lblPosition_->setObjectName(QStringLiteral("lblPosition"));
    lblRemaining_ = new QLabel(this);
    lblRemaining_->setObjectName(QStringLiteral("lblRemaining"));
    lblSwitches_ = new ElidedLabel(this);
    lblSwitches_->setObjectName(QStringLiteral("lblSwitches"));
    lblSwitches_->setAlignment(Qt::AlignCenter);
    // The window has a fixed size, so a grip for resizing it would have no use.
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(lblPosition_);
    // The stretch of 1 gives this label the room left between the position and the time remaining.
    statusBar()->addWidget(lblSwitches_, 1);
    statusBar()->addPermanentWidget(lblRemaining_);
    connect(tmrTitle_, &QTimer::timeout, this, &frmMain::UpdateStatusLine);
    connect(cmbPlayRate_, &QComboBox::currentTextChanged, this, &frmMain::UpdateStatusLine);
    // While playing, the position beside the player's own clock, which moves with the sound: read
    // again ten times a second, so the two never show different seconds for long (a label given
    // the text it has is not drawn again).
    tmrStatus_ = new QTimer(this);
    tmrStatus_->setObjectName(QStringLiteral("tmrStatus"));
    tmrStatus_->setInterval(StatusRefreshMs);
    // Not started here: ConnectPlayer starts the timer when the player begins playing and stops it
    // in any other state.
    connect(tmrStatus_, &QTimer::timeout, this, &frmMain::UpdateStatusLine);
}

void frmMain::ShowWaveform(bool shown) {
    // The window grows downward by the waveform, and shrinks back without it.
    waveform_->setVisible(shown);
    // In twips: 2295 + 1200 + 120 = 3615 with the waveform, the last 120 being the margin below
    // it, and 2295 without.
    const int height = shown ? WaveformTop + WaveformHeight + 120 : WaveformTop;
    centralWidget()->setFixedSize(Twips::ToPixels(5910), Twips::ToPixels(height));
    // The central widget has to get its size first, since the window's size hint is worked out
    // from it together with the menu bar and the status bar.
    setFixedSize(sizeHint());
}

// Needs the waveform to exist, as the Show Waveform item takes its check mark from it. Items whose
// work lies outside the window are connected straight to a signal of the window.
void frmMain::BuildMenus() {
    QMenuBar* bar = menuBar();

    QMenu* file = mnuFile_ = AddMenu(bar, "mnuFile", tr("&File"));
    // Emitted just before the menu appears, so a receiver that answers at once with SetRecentNames
    // has the list fresh when it is seen.
    connect(file, &QMenu::aboutToShow, this, &frmMain::RecentNamesWanted);
    connect(AddItem(file, "mnuOpen", tr("&Open")), &QAction::triggered, this,
            &frmMain::OpenChosen);
    connect(AddItem(file, "mnuOpenURL", tr("Open &URL")), &QAction::triggered, this,
            &frmMain::OpenUrlChosen);
    AddLine(file, "mnuLine1");
    connect(AddItem(file, "mnuExit", tr("&Exit")), &QAction::triggered, this, &QWidget::close);

    mnuActions_ = AddMenu(bar, "mnuActions", tr("&Actions"));
    connect(mnuActions_, &QMenu::aboutToShow, this, &frmMain::UpdateActionsMenu);
    // The item holds its action's id as its data, as the menus of the newer actions do.
    const auto runs = [this](QAction* item, const QString& action) {
        item->setData(action);
        // The id is captured by value, because the connection outlives this call and the reference
        // passed in.
        connect(item, &QAction::triggered, this, [this, action] { Q_EMIT ActionChosen(action); });
    };
    runs(AddItem(mnuActions_, "mnuPlay", tr("&Play/Pause")), ActionTable::PlayPause);
    runs(AddItem(mnuActions_, "mnuRewind", tr("&Rewind")), ActionTable::Rewind);
    runs(AddItem(mnuActions_, "mnuGoToBeginning", tr("&Go to Beginning")), ActionTable::Beginning);

    QMenu* features = AddMenu(bar, "mnuFeatures", tr("&Features"));
    runs(AddItem(features, "mnuDecrease", tr("&Decrease Playrate")), ActionTable::Slower);
    runs(AddItem(features, "mnuIncrease", tr("&Increase Playrate")), ActionTable::Faster);
    AddLine(features, "mnuFeaturesLine1");
    AddItem(features, "mnuVoiceControl", tr("&Enable Voice Control"))->setEnabled(false);
    AddLine(features, "mnuFeaturesLine2");
    connect(AddItem(features, "mnuProfileSettings", tr("&Profile Settings")), &QAction::triggered,
            this, &frmMain::ShowProfileSettings);
    AddLine(features, "mnuFeatureLine3");
    connect(AddItem(features, "mnuOptions", tr("Player &Options")), &QAction::triggered, this,
            [this] { MediaPlayer_->ShowDialog(MediaPlayerControl::OptionsDialog); });
    AddLine(features, "mnuFeaturesLine4");
    connect(AddItem(features, "mnuFootPedal", tr("&Foot Pedal...")), &QAction::triggered, this,
            &frmMain::FootPedalChosen);
    connect(AddItem(features, "mnuTranscriptionSettings", tr("&Transcription Settings...")),
            &QAction::triggered, this, &frmMain::TranscriptionSettingsChosen);
    QAction* showWaveform = AddItem(features, "mnuShowWaveform", tr("Show &Waveform"));
    showWaveform->setCheckable(true);
    // isVisibleTo rather than isVisible: the window itself is not shown yet, so isVisible would be
    // false even for a waveform that is going to appear. The mark is set before the connection
    // below, so that building the menu does not store the setting again.
    showWaveform->setChecked(waveform_->isVisibleTo(this));
    connect(showWaveform, &QAction::toggled, this, [this](bool shown) {
        ShowWaveform(shown);
        SettingsSchema::Batch().Set(WaveformSettings::ShowWaveform, shown).Save();
    });
    connect(AddItem(features, "mnuSound", tr("&Sound...")), &QAction::triggered, this,
            &frmMain::SoundChosen);
    mnuShowVideo_ = AddItem(features, "mnuShowVideo", tr("Show &Video..."));
    mnuShowVideo_->setCheckable(true);
    // Uses triggered, not toggled: SetVideoChecked changes the mark from the program, which emits
    // toggled but not triggered, so the change does not come back as a choice of the typist.
    connect(mnuShowVideo_, &QAction::triggered, this, &frmMain::VideoChosen);
    connect(AddItem(features, "mnuDesktopKeys", tr("&Keys on This Desktop...")),
            &QAction::triggered, this, &frmMain::DesktopKeysChosen);

    QMenu* help = mnuHelp_ = AddMenu(bar, "mnuHelp", tr("&Help"));
    AddItem(help, "mnuContents", tr("&Contents"));
    AddItem(help, "mnuIndex", tr("&Index"));
    AddItem(help, "mnuSearch", tr("&Search"));
    AddLine(help, "mnuHelpLine1");
    AddItem(help, "mnuTechnicalSupport", tr("&Technical Support"));
    QMenu* onWeb = help->addMenu(tr("Corvane on the &Web"));
    onWeb->setObjectName(QStringLiteral("mnuOnWeb"));
    onWeb->menuAction()->setObjectName(QStringLiteral("mnuOnWeb"));
    connect(AddItem(onWeb, "mnuProducts", tr("Other &Products")), &QAction::triggered, this,
            [this] { OpenWebLink(QStringLiteral("/spec.htm")); });
    // A Qt menu item has one access key: the first of the two letters the caption marks, so that
    // neither the screen nor a screen reader shows the second mark as "&".
    connect(AddItem(onWeb, "mnuOnlineSupport", tr("&Online Support")), &QAction::triggered, this,
            [this] { OpenWebLink(QStringLiteral("/support")); });
    AddLine(help, "mnuHelpLine2");
    connect(AddItem(help, "mnuAbout", tr("&About")), &QAction::triggered, this,
            &frmMain::ShowAbout);
}

// One signal of the player may feed several displays.
void frmMain::ConnectPlayer() {
    MediaPlayerControl* player = MediaPlayer_;
    connect(player, &MediaPlayerControl::PlayStateChanged, this, &frmMain::UpdateTitleProgress);
    connect(player, &MediaPlayerControl::EndOfStream, this, &frmMain::UpdateTitleProgress);
    // The selected rate is sent again when the open state, the length or the position changes, so
    // a rate chosen before a file was opened is also applied to that file.
    connect(player, &MediaPlayerControl::OpenStateChanged, this, &frmMain::SendSelectedRate);
    connect(player, &MediaPlayerControl::DurationChanged, this, &frmMain::SendSelectedRate);
    connect(player, &MediaPlayerControl::PositionChanged, this, [this] {
        SendSelectedRate();
        UpdateTitleProgress();
    });
    connect(player, &MediaPlayerControl::PlayStateChanged, this, &frmMain::UpdateStatusLine);
    // After the fast timer stops, the one-second timer still refreshes the status line.
    connect(player, &MediaPlayerControl::PlayStateChanged, this, [this](qint32 state) {
        if (state == MediaPlayerControl::Playing)
            tmrStatus_->start();
        else
            tmrStatus_->stop();
    });
    connect(player, &MediaPlayerControl::DurationChanged, this, &frmMain::UpdateStatusLine);
    connect(player, &MediaPlayerControl::PositionChanged, this, &frmMain::UpdateStatusLine);
}

// Runs each time the menu is about to open, so the items follow whether a file is loaded at that
// moment. It goes through the menu's current actions, which includes items added to it later by
// other code.
void frmMain::UpdateActionsMenu() {
    const bool loaded = !MediaPlayer_->FileName().isEmpty();
    for (QAction* action : mnuActions_->actions())
        action->setEnabled(loaded);
}

void frmMain::UpdateTitleProgress() {
    const std::optional<QString> caption =
        TitleProgress::Caption(MediaPlayer_->CurrentPosition(), MediaPlayer_->Duration());
    // Without a caption for this position and length, the title stays as it was.
    if (caption)
        setWindowTitle(*caption);
}

// Three cases for the position: no file gives empty labels, a known length gives position and
// length, and a length of 0 (not known) gives the position alone.
void frmMain::UpdateStatusLine() {
    const double position = MediaPlayer_->CurrentPosition();
    const double duration = MediaPlayer_->Duration();
    const bool loaded = !MediaPlayer_->FileName().isEmpty();
    lblPosition_->setText(!loaded         ? QString()
                          : duration > 0 ? QStringLiteral("%1 / %2").arg(ClockText::Of(position),
                                                                         ClockText::Of(duration))
                                         : ClockText::Of(position));
    lblRemaining_->setText(loaded ? TimeRemaining::Text(position, duration,
                                                        PlayRate::RateOf(PlayRateText()))
                                  : QString());
}

// An empty list joins to an empty text, which clears the label.
void frmMain::ShowSoundSwitches(const QStringList& on) {
    lblSwitches_->SetFullText(on.join(QStringLiteral(", ")));
}

// A step acts on the list itself, so a changed selection reaches the player and PlayRateChosen the
// same way as a choice by hand.
void frmMain::StepPlayRate(const QString& direction) {
    PlayRate::StepPlayRate(*cmbPlayRate_, direction);
}

QString frmMain::PlayRateText() const {
    return cmbPlayRate_->currentText();
}

// The list is not editable, so a text that matches none of its items leaves the selection alone,
// and selecting the current item again sends nothing.
void frmMain::SetPlayRateText(const QString& text) {
    cmbPlayRate_->setCurrentText(text);
}

// Exactly one address counts: two files dropped together give an empty name, and the drop is
// refused.
QString frmMain::DroppedName(const QMimeData* data) {
    if (!data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().front();
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

// Closed goes out after the base class has handled the event, so receivers find the close already
// dealt with.
void frmMain::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    Q_EMIT Closed();
}

void frmMain::dragEnterEvent(QDragEnterEvent* event) {
    // A drag not accepted here gets no drop event, and the desktop shows the typist that it cannot
    // be dropped.
    if (!DroppedName(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent* event) {
    if (const QString name = DroppedName(event->mimeData()); !name.isEmpty()) {
        event->acceptProposedAction();
        Q_EMIT FileDropped(name);
    }
}

// Returned as an action because that is what QMenuBar needs as the place to insert another menu
// before.
QAction* frmMain::HelpMenu() const {
    return mnuHelp_->menuAction();
}

void frmMain::SetVideoChecked(bool shown) {
    mnuShowVideo_->setChecked(shown);
}

void frmMain::ComeForward() {
    showNormal();
    raise();
    activateWindow();
}

// The reason is copied into the call, which runs after this method has returned. With the window
// as its context, the call is dropped if the window is destroyed first.
void frmMain::ShowOpenFailureLater(const QString& reason) {
    // From the event loop: a failure found while the window is still being built (a bad file on
    // the command line) is then shown over the window, once that is on the screen.
    QMetaObject::invokeMethod(
        this, [this, reason] { ShowOpenFailure(this, reason); }, Qt::QueuedConnection);
}

void frmMain::ShowFileName(const QString& name) {
    txtFileName_->setText(Redaction::WithoutPasswords(name));
    // The waveform gets the name unaltered, password included, whereas the box above shows it
    // without one.
    waveform_->ShowFile(name);
}

void frmMain::SendSelectedRate() {
    MediaPlayer_->SetRate(PlayRate::RateOf(cmbPlayRate_->currentText()));
}

void frmMain::OpenWebLink(const QString& path) {
    QDesktopServices::openUrl(QUrl(MakerWebSite + path));
}

// One box of each at a time: a second would show (and could store) amounts older than the first.
void frmMain::ShowProfileSettings() {
    // The form is made anew after each closing rather than kept hidden, and has this window as its
    // parent.
    if (!ShowAgain(profile_)) {
        profile_ = new frmProfile(this);
        connect(profile_, &frmProfile::ProfileSaved, this, &frmMain::ProfileSaved);
        profile_->show();
    }
}

void frmMain::ShowAbout() {
    if (!ShowAgain(about_)) {
        about_ = new frmAbout(this);
        about_->show();
    }
}

// The callers keep their forms in QPointers, which turn null when a form is deleted. The
// visibility test covers a form that is closed but not deleted yet: it counts as gone, and the
// caller makes a new one.
bool frmMain::ShowAgain(QWidget* form) {
    if (form == nullptr || !form->isVisible())
        return false;
    form->raise();
    form->activateWindow();
    return true;
}

void frmMain::ShowNotice(const QString& text) {
    // Not modal: the typist can go on working. Shown from the event loop: the hook reports while
    // the window is still being built, and the box belongs over the window once that is shown.
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            FormControls::ShowMessage(this, "msgNotice", QMessageBox::Information,
                                      TitleProgress::DesignCaption, text, Qt::NonModal);
        },
        Qt::QueuedConnection);
}

// Returns at once; the answer comes later as a signal. Both texts are filled in by a single arg
// call, so a file name that itself contains "%2" is not mistaken for the typist's place.
void frmMain::AskTakeOver(const QString& path, const QString& typist) {
    auto* box = new QMessageBox(
        QMessageBox::Question, TitleProgress::DesignCaption,
        tr("%1 is claimed by %2, but their program has not renewed the claim for several "
           "minutes: it may have stopped. Take the dictation over? If %2 is still typing it, it "
           "will be typed twice.")
            .arg(QFileInfo(path).fileName(), typist),
        QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(QStringLiteral("msgTakeOver"));
    // No is the default, so pressing Enter without reading does not take over a dictation that may
    // still be in work.
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // The path is captured by value for the later answer. Closing the box by other means than Yes
    // emits nothing, and the box then deletes itself.
    connect(box, &QMessageBox::finished, this, [this, box, path](int) {
        if (box->clickedButton() == box->button(QMessageBox::Yes))
            Q_EMIT TakeOverWanted(path);
    });
    box->show();
}

void frmMain::ShowLoopSpan(std::optional<std::pair<double, double>> span) {
    waveform_->SetShadedSpan(span);
}

void frmMain::ShowFlags(const QList<double>& positions) {
    waveform_->SetFlags(positions);
}

void frmMain::WantPeaks() {
    waveform_->ReadAgainIfFailed();
}

void frmMain::ShowHint(const QString& text) {
    // Placed at the lower left corner of the file box, and gone after 5000 milliseconds.
    QToolTip::showText(txtFileName_->mapToGlobal(QPoint(0, txtFileName_->height())), text, this, {},
                       5000);
}

// Replaces the whole block on each call. For two names it inserts two items and a line before
// Exit, and mnuRecent_ holds those three actions for the next call to remove.
void frmMain::SetRecentNames(const QStringList& names) {
    // The member is emptied before its old actions are deleted, so it never holds dangling
    // pointers; deleting an action also takes it out of the menu.
    qDeleteAll(std::exchange(mnuRecent_, {}));
    // No names means no separator either, so the menu does not show two lines in a row.
    if (names.isEmpty())
        return;
    QAction* exit = findChild<QAction*>(QStringLiteral("mnuExit"));
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The full name is kept for RecentChosen; the text in the menu has lost its password and
        // perhaps its middle, and could not be opened.
        const QString name = names[i];
        // Shortened in the middle, among a long path's folders, so the menu fits on the screen.
        constexpr int ShownCharacters = 80;
        QString shown = mnuFile_->fontMetrics().elidedText(
            Redaction::WithoutPasswords(name), Qt::ElideMiddle,
            mnuFile_->fontMetrics().averageCharWidth() * ShownCharacters);
        // The number is the access key: the first name reads "&1 ...". An ampersand in a name is
        // doubled, so "A&B" becomes "A&&B" and is shown as "A&B" instead of marking a key. The
        // name is filled in last, so that percent signs in it are left alone.
        auto* item = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(
                                     shown.replace(QLatin1Char('&'), QStringLiteral("&&"))),
                                 mnuFile_);
        item->setObjectName(QStringLiteral("mnuRecent%1").arg(i + 1));
        connect(item, &QAction::triggered, this, [this, name] { Q_EMIT RecentChosen(name); });
        mnuFile_->insertAction(exit, item);
        mnuRecent_ << item;
    }
    // The line joins the list as well, so the next call deletes it with the names.
    mnuRecent_ << mnuFile_->insertSeparator(exit);
    mnuRecent_.back()->setObjectName(QStringLiteral("mnuRecentLine"));
}
