#include "AuralisProgram.h"

#include "ClockText.h"
#include "DesktopShortcut.h"
#include "DictationList.h"
#include "FocusReturn.h"
#include "HotkeyDispatch.h"
#include "KeyChoices.h"
#include "MediaPlayerControl.h"
#include "MprisService.h"
#include "OpenFailureMessage.h"
#include "SettingsAccess.h"
#include "frmDictationList.h"
#include "frmGoToTime.h"
#include "frmSound.h"
#include "frmVideo.h"

#include <QApplication>
#include <utility>

AuralisProgram::AuralisProgram(MediaPlayerControl* player, const QString& commandLine)
    : player_(player),
      peaks_(QCoreApplication::applicationDirPath() + QStringLiteral("/auralis-peaks")),
      sound_(*player),
      actions_({*player, [this] { return RewindSeconds_; }, [this] { return FastForwardSeconds_; },
                [this](const QString& direction) { window_.StepPlayRate(direction); },
                [this](double position) { return session_.TimestampOf(position); },
                [this](const QString& text) { return session_.PositionOf(text); },
                [this](const QString& text) { window_.ShowHint(text); },
                [this](const QString& id) {
                    if (id == ActionTable::GoToTime)
                        ShowGoToTime();
                    else if (id == ActionTable::ShowList)
                        ShowDictationList();
                    else if (id == ActionTable::MarkDone)
                        MarkDictationDone();
                    else if (id == ActionTable::MarkDoneNext)
                        MarkDictationDoneAndNext();
                    else if (id == ActionTable::NextDictation)
                        OpenNextDictation();
                    else
                        return sound_.Run(id);
                    return true;
                }}),
      session_(*player, actions_, &window_),
      pedal_(actions_, &window_),
      desktopKeys_(&window_),
      window_(player, peaks_),
      opening_{window_.Cmndlg(),
               [this](const QString& name) {
                   window_.ShowFileName(name);
                   sound_.SetPeaks({}, {}, 0);
                   player_->SetFileName(name);
                   if (video_)
                       video_->SetFileName(name);
               },
               [this](const QString& reason) { ReportOpenFailure(reason); },
               [this](const QString& name) {
                   session_.NameOpened(name);
                   if (dictation_)
                       dictation_->SetLoaded(name);
               },
               &window_,
               {}} {
    pedal_.Start();
    hook_.setObjectName(QStringLiteral("WinHook"));
    connect(&hook_, &WinHook::KeyDown, this, &AuralisProgram::WinHook_KeyDown);
    connect(&hook_, &WinHook::CombinationDown, this, &AuralisProgram::WinHook_CombinationDown);
    connect(&hook_, &WinHook::Notice, &window_, &frmMain::ShowNotice);
    connect(&pedal_, &PedalSupport::Problem, &window_, &frmMain::ShowNotice);
    connect(&session_, &TranscriptionSupport::KeysChanged, this, &AuralisProgram::SetHookKeys);
    connect(&session_, &TranscriptionSupport::KeysChanged, &desktopKeys_,
            [this] { desktopKeys_.SetShortcuts(DesktopShortcut::Of(session_.Keys())); });
    connect(&session_, &TranscriptionSupport::ChoosingKey, &hook_, &WinHook::SetPaused);
    connect(&session_, &TranscriptionSupport::Problem, &window_, &frmMain::ShowNotice);
    // A file that does not start at its beginning says so.
    connect(&session_, &TranscriptionSupport::Resumed, &window_, [this](double position) {
        window_.ShowHint(tr("Resumed at %1").arg(ClockText::Of(position)));
    });
    SetHookKeys();
    connect(&desktopKeys_, &DesktopKeys::Action, this, &AuralisProgram::RunAction);
    connect(&desktopKeys_, &DesktopKeys::Notice, &window_, &frmMain::ShowNotice);
    desktopKeys_.Start(DesktopShortcut::Of(session_.Keys()));
    LoadProfileSettings();
    ConnectWindow();
    mod_AuralisAPI::ProcessCommandLine(commandLine, opening_);
}

AuralisProgram::~AuralisProgram() = default;

void AuralisProgram::Quit() {
    if (std::exchange(quitting_, true))
        return;
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

void AuralisProgram::KeepState() {
    session_.Settle();
}

QString AuralisProgram::Finish() {
    listWindow_.reset();
    dictation_.reset();
    return session_.Finish();
}

void AuralisProgram::ConnectWindow() {
    connect(&window_, &frmMain::Closed, this, &AuralisProgram::Quit);
    connect(player_.get(), &MediaPlayerControl::Error, this, [this] { ReportOpenFailure({}); });
    connect(&window_, &frmMain::ActionChosen, this, &AuralisProgram::RunAction);
    connect(&window_, &frmMain::OpenChosen, this,
            [this] { mod_AuralisAPI::ShowOpenDialog(opening_); });
    connect(&window_, &frmMain::OpenUrlChosen, this,
            [this] { mod_AuralisAPI::ShowOpenUrlDialog(opening_); });
    connect(&window_, &frmMain::RecentNamesWanted, this,
            [this] { window_.SetRecentNames(session_.RecentNames()); });
    connect(&window_, &frmMain::RecentChosen, this, &AuralisProgram::OpenRecent);
    connect(&window_, &frmMain::FootPedalChosen, &pedal_, &PedalSupport::ShowDialog);
    connect(&window_, &frmMain::TranscriptionSettingsChosen, &session_,
            &TranscriptionSupport::ShowDialog);
    connect(&window_, &frmMain::DesktopKeysChosen, &desktopKeys_, &DesktopKeys::ShowDialog);
    connect(&window_, &frmMain::SoundChosen, this, &AuralisProgram::ShowSoundDialog);
    connect(&window_, &frmMain::FileDropped, this, &AuralisProgram::OpenChosenName);
    connect(&sound_, &SoundActions::Notice, &window_, &frmMain::ShowHint);
    const auto showSwitches = [this] { window_.ShowSoundSwitches(sound_.SwitchesOn()); };
    connect(&sound_, &SoundActions::OptionsChanged, &window_, showSwitches);
    showSwitches();
    connect(&sound_, &SoundActions::PeaksWanted, &window_, &frmMain::WantPeaks);
    connect(&sound_, &SoundActions::LoopChanged, &window_, [this] {
        const std::optional<LoopControl::Span> span = sound_.Loops().ShadedSpan();
        window_.ShowLoopSpan(span ? std::optional(std::pair(span->start, span->end))
                                  : std::nullopt);
    });
    connect(&peaks_, &PeaksSource::Ready, &sound_, [this](const WaveformPeaks& peaks) {
        sound_.SetPeaks(peaks.mins, peaks.maxs, peaks.SecondsPerBucket());
    });
    connect(&window_, &frmMain::VideoChosen, this, [this](bool shown) { ShowVideo(shown, true); });
    connect(player_.get(), &MediaPlayerControl::VideoChanged, this,
            [this](bool hasVideo) { ShowVideo(hasVideo, false); });
    connect(&window_, &frmMain::ProfileSaved, this, &AuralisProgram::ReadAmounts);
    // Only the typist's choices from here on: not the start-up's own.
    connect(&window_, &frmMain::PlayRateChosen, &session_, &TranscriptionSupport::RateChosen);
}

void AuralisProgram::LoadProfileSettings() {
    ReadAmounts();
    if (const std::optional<QString> rate = session_.RateToRestore())
        window_.SetPlayRateText(*rate);
}

void AuralisProgram::ReadAmounts() {
    FastForwardSeconds_ = SettingsSchema::Read(SettingsSchema::FastForward);
    RewindSeconds_ = SettingsSchema::Read(SettingsSchema::Rewind);
}

void AuralisProgram::RunHotkey(qint32 virtualKey) {
    actions_.Run(HotkeyDispatch::ActionFor(virtualKey));
}

bool AuralisProgram::RunAction(const QString& id) {
    return actions_.Run(id);
}

void AuralisProgram::OpenHandedOver(const QString& commandLine) {
    window_.ComeForward();
    mod_AuralisAPI::OpenTypedName(commandLine, opening_);
}

void AuralisProgram::StartMediaControls() {
    mpris_ = std::make_unique<MprisService>(
        MprisContext{*player_, actions_, [this] { return window_.PlayRateText(); },
                     [this](const QString& text) { window_.SetPlayRateText(text); },
                     [this] { window_.ComeForward(); },
                     [this](const QString& name) { mod_AuralisAPI::OpenTypedName(name, opening_); }});
    connect(&window_, &frmMain::PlayRateChosen, mpris_.get(), &MprisService::RateChanged);
    mpris_->Start();
}

void AuralisProgram::ShowVideo(bool shown, bool byTypist) {
    if (byTypist)
        SettingsSchema::Batch().Set(SettingsSchema::ShowVideo, shown).Save();
    else if (shown && !SettingsSchema::Read(SettingsSchema::ShowVideo))
        return;
    if (shown && !video_) {
        video_ = std::make_unique<frmVideo>(*player_);
        video_->KeepClearOf(window_);
        video_->SetFileName(player_->FileName());
        connect(video_.get(), &frmVideo::Closed, this, [this] {
            SettingsSchema::Batch().Set(SettingsSchema::ShowVideo, false).Save();
            window_.SetVideoChecked(false);
        });
    }
    if (video_)
        video_->setVisible(shown);
    window_.SetVideoChecked(shown);
}

void AuralisProgram::ShowSoundDialog() {
    if (soundDialog_) {
        soundDialog_->raise();
        soundDialog_->activateWindow();
        return;
    }
    soundDialog_ = new frmSound(sound_.Options(), &window_);
    soundDialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(soundDialog_, &frmSound::OptionsEdited, &sound_, &SoundActions::SetOptions);
    connect(&sound_, &SoundActions::OptionsChanged, soundDialog_,
            [this] { soundDialog_->ShowOptions(sound_.Options()); });
    soundDialog_->show();
}

void AuralisProgram::ShowGoToTime() {
    // Run by a global key while the typist writes in their document: the focus goes back there
    // once the time is given or the dialog cancelled.
    const FocusReturn typing = FocusReturn::Note();
    auto* dialog = new frmGoToTime(&window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [typing] { typing.GiveBack(); });
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (const std::optional<TimeEntry::Target> target = dialog->Target())
            sound_.GoTo(*target);
    });
    dialog->open();
    dialog->activateWindow();
}

void AuralisProgram::StartDictationList() {
    Dictations();
}

DictationList& AuralisProgram::Dictations() {
    if (!dictation_) {
        dictation_ = std::make_unique<DictationList>(session_.Store());
        connect(dictation_.get(), &DictationList::MoveFailed, &window_, &frmMain::ShowNotice);
        connect(dictation_.get(), &DictationList::Moved, this, &AuralisProgram::DictationMoved);
        dictation_->SetLoaded(player_->FileName());
    }
    return *dictation_;
}

void AuralisProgram::ShowDictationList() {
    if (!listWindow_) {
        listWindow_ = std::make_unique<frmDictationList>(Dictations());
        connect(listWindow_.get(), &frmDictationList::OpenRequested, this,
                &AuralisProgram::OpenChosenName);
    }
    listWindow_->show();
    listWindow_->raise();
    listWindow_->activateWindow();
}

void AuralisProgram::MarkDictationDone() {
    MarkDone(listWindow_ && listWindow_->isActiveWindow() ? listWindow_->ChosenPath()
                                                           : Dictations().LoadedPath());
}

void AuralisProgram::MarkDictationDoneAndNext() {
    if (MarkDone(Dictations().LoadedPath()))
        OpenNextDictation();
}

bool AuralisProgram::MarkDone(const QString& path) {
    if (path.isEmpty()) {
        window_.ShowHint(tr("The loaded file is not in the dictation list."));
        return false;
    }
    if (const QString problem = Dictations().MarkDone(path); !problem.isEmpty()) {
        window_.ShowNotice(problem);
        return false;
    }
    return true;
}

void AuralisProgram::DictationMoved(const QString& from, const QString& to) {
    if (player_->FileName() == from) {
        window_.ShowFileName(to);
        if (video_)
            video_->SetFileName(to);
    }
    session_.FileMoved(from, to);
}

void AuralisProgram::OpenNextDictation() {
    if (const std::optional<QString> next = Dictations().NextDictation())
        OpenChosenName(*next);
    else
        window_.ShowHint(tr("No dictation is waiting in the dictation list."));
}

void AuralisProgram::OpenChosenName(const QString& name) {
    opening_.cmndlg.FileName = name;
    mod_AuralisAPI::OpenSelectedFile(opening_);
}

void AuralisProgram::ReportOpenFailure(const QString& reason) {
    session_.OpenFailed();
    if (dictation_)
        dictation_->SetLoaded({});
    window_.ShowOpenFailureLater(reason);
}

void AuralisProgram::OpenRecent(const QString& name) {
    if (const QString reason = session_.OpenRecent(name, opening_); !reason.isEmpty())
        ShowOpenFailure(&window_, reason);
}

void AuralisProgram::WinHook_KeyDown(qint32& KeyCode, bool& Consumed) {
    Consumed = true;
    RunHotkey(KeyCode);
}

void AuralisProgram::WinHook_CombinationDown(QKeyCombination combination, bool& Consumed) {
    Consumed = true;
    actions_.Run(chosenKeys_.value(combination));
}

void AuralisProgram::SetHookKeys() {
    const KeyChoices::Grabs grabs = KeyChoices::GrabsOf(session_.Keys());
    chosenKeys_.clear();
    for (const auto& [combination, action] : grabs.chosen)
        chosenKeys_.insert(combination, action);
    hook_.SetKeys(grabs.virtualKeys, chosenKeys_.keys());
}
