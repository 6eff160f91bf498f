/*
 * Joins the program's parts by signals and callbacks. Keys, menus and messages from another start
 * end up as ids run through the one action table, while the parts' notices and changes of state go
 * to the window. Opening a file goes through the shared opening context, whose callbacks hand the
 * name to the player and the parts around it, or report the failure. Settings are read during
 * construction, between connecting the capabilities and connecting the window's own signals; the
 * media controls and the dictation list have separate start calls, and Finish closes the books
 * after the event loop.
 */
#include "AuralisProgram.h"

#include "ActionMenus.h"
#include "ClockText.h"
#include "DesktopShortcut.h"
#include "HotkeyDispatch.h"
#include "KeyChoices.h"
#include "MediaPlayerControl.h"
#include "MprisService.h"
#include "OpenFailureMessage.h"
#include "SettingsAccess.h"
#include "Timestamp.h"
#include "TransportActions.h"

#include <QApplication>
#include <QMenuBar>
#include <utility>

// The body's order matters. The actions are registered before the sources that run them are
// connected. The remembered rate is restored before ConnectWindow, so setting it does not reach
// the session as a choice of the typist. The command line comes last, when the parts that react to
// an opened file or a failure are connected.
AuralisProgram::AuralisProgram(MediaPlayerControl* player, const QString& commandLine)
    : player_(player),
      peaks_(QCoreApplication::applicationDirPath() + QStringLiteral("/auralis-peaks")),
      actions_(*player),
      session_(*player, actions_, &window_),
      pedal_(actions_, &window_),
      desktopKeys_(&window_),
      sound_(*player, actions_, &window_),
      video_(*player, window_),
      dictation_(session_.Store(), *player, actions_),
      sentences_(*player, aligner_),
      window_(player, peaks_),
      opening_{window_.Cmndlg(),
               [this](const QString& name) {
                   window_.ShowFileName(name);
                   // Clears the previous file's waveform before the player gets the new name; the
                   // new peaks arrive later through PeaksSource::Ready.
                   sound_.Sound().SetPeaks({}, {}, 0);
                   player_->SetFileName(name);
                   video_.SetFileName(name);
               },
               [this](const QString& reason) { ReportOpenFailure(reason); },
               [this](const QString& name) {
                   // Given the name once it has opened, unlike the window, the player and the
                   // video, which get it in the callback above.
                   session_.NameOpened(name);
                   dictation_.SetLoaded(name);
               },
               &window_,
               {}} {
    RegisterTransport();
    ConnectCommandSources();
    ConnectCapabilities();
    LoadProfileSettings();
    ConnectWindow();
    mod_AuralisAPI::ProcessCommandLine(commandLine, opening_);
}

void AuralisProgram::RegisterTransport() {
    // The amounts are passed as functions, not numbers, so a rewind after ReadAmounts uses the new
    // value without registering again.
    TransportActions::Register(
        actions_, {*player_, [this] { return RewindSeconds_; },
                   [this] { return FastForwardSeconds_; },
                   [this](const QString& direction) { window_.StepPlayRate(direction); },
                   [this](double position) { return session_.TimestampOf(position); },
                   [this](const QString& text) { return session_.PositionOf(text); },
                   [this](const QString& text) { window_.ShowHint(text); }});
}

void AuralisProgram::ConnectCommandSources() {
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
    // Hands over the keys as they stand now; later changes come through KeysChanged. The desktop's
    // keys get the same treatment, with Start below taking the present ones.
    SetHookKeys();
    connect(&desktopKeys_, &DesktopKeys::Action, this, &AuralisProgram::RunAction);
    connect(&desktopKeys_, &DesktopKeys::Notice, &window_, &frmMain::ShowNotice);
    desktopKeys_.Start(DesktopShortcut::Of(session_.Keys()));
}

void AuralisProgram::ConnectCapabilities() {
    connect(&session_, &TranscriptionSupport::Problem, &window_, &frmMain::ShowNotice);
    // A file that does not start at its beginning says so.
    connect(&session_, &TranscriptionSupport::Resumed, &window_, [this](double position) {
        window_.ShowHint(tr("Resumed at %1").arg(ClockText::Of(position)));
    });
    SoundActions& sound = sound_.Sound();
    connect(&sound, &SoundActions::Notice, &window_, &frmMain::ShowHint);
    // Named because it serves twice: as the slot for later changes and, just below, to show the
    // switches as they are at start-up.
    const auto showSwitches = [this] { window_.ShowSoundSwitches(sound_.Sound().SwitchesOn()); };
    connect(&sound, &SoundActions::OptionsChanged, &window_, showSwitches);
    showSwitches();
    connect(&sound, &SoundActions::PeaksWanted, &window_, &frmMain::WantPeaks);
    connect(&sound, &SoundActions::LoopChanged, &window_, [this] {
        // The window takes a plain pair, so the span is unpacked here; no shaded span becomes
        // nullopt.
        const std::optional<LoopControl::Span> span = sound_.Sound().Loops().ShadedSpan();
        window_.ShowLoopSpan(span ? std::optional(std::pair(span->start, span->end))
                                  : std::nullopt);
    });
    // The peaks take the reverse way of PeaksWanted: the window asks for them, the source reads
    // them, and they come back to the sound actions with the seconds each bucket covers.
    connect(&peaks_, &PeaksSource::Ready, &sound, [this](const WaveformPeaks& peaks) {
        sound_.Sound().SetPeaks(peaks.mins, peaks.maxs, peaks.SecondsPerBucket());
    });
    connect(&video_, &VideoSupport::Shown, &window_, &frmMain::SetVideoChecked);
    connect(player_.get(), &MediaPlayerControl::VideoChanged, &video_,
            &VideoSupport::VideoChanged);
    connect(&dictation_, &DictationSupport::OpenRequested, this, &AuralisProgram::OpenChosenName);
    connect(&dictation_, &DictationSupport::Hint, &window_, &frmMain::ShowHint);
    connect(&dictation_, &DictationSupport::Notice, &window_, &frmMain::ShowNotice);
    connect(&dictation_, &DictationSupport::StaleClaim, &window_, &frmMain::AskTakeOver);
    connect(&window_, &frmMain::TakeOverWanted, &dictation_, &DictationSupport::TakeOver);
    connect(&dictation_, &DictationSupport::Moved, this, &AuralisProgram::DictationMoved);
    connect(&dictation_, &DictationSupport::FlagsChanged, &window_, &frmMain::ShowFlags);
}

AuralisProgram::~AuralisProgram() = default;

void AuralisProgram::Quit() {
    // Closing the windows below makes the main window report Closed, which is connected to Quit.
    // The flag is set before that, so the nested call returns at once.
    if (std::exchange(quitting_, true))
        return;
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

void AuralisProgram::KeepState() {
    session_.Settle();
}

// The dictation list ends first because it keeps its marks in the session's store; the session
// then writes them along with the rest.
QString AuralisProgram::Finish() {
    dictation_.Finish();
    return session_.Finish();
}

void AuralisProgram::ConnectWindow() {
    connect(&window_, &frmMain::Closed, this, &AuralisProgram::Quit);
    // A player error takes the same path as a failed opening, with an empty reason because none is
    // passed on from here.
    connect(player_.get(), &MediaPlayerControl::Error, this, [this] { ReportOpenFailure({}); });
    connect(&window_, &frmMain::ActionChosen, this, &AuralisProgram::RunAction);
    connect(&window_, &frmMain::OpenChosen, this,
            [this] { mod_AuralisAPI::ShowOpenDialog(opening_); });
    connect(&window_, &frmMain::OpenUrlChosen, this,
            [this] { mod_AuralisAPI::ShowOpenUrlDialog(opening_); });
    // The recent names are fetched when the window asks for them, so the session stays the one
    // place that holds them.
    connect(&window_, &frmMain::RecentNamesWanted, this,
            [this] { window_.SetRecentNames(session_.RecentNames()); });
    connect(&window_, &frmMain::RecentChosen, this, &AuralisProgram::OpenRecent);
    connect(&window_, &frmMain::FootPedalChosen, &pedal_, &PedalSupport::ShowDialog);
    connect(&window_, &frmMain::TranscriptionSettingsChosen, &session_,
            &TranscriptionSupport::ShowDialog);
    connect(&window_, &frmMain::DesktopKeysChosen, &desktopKeys_, &DesktopKeys::ShowDialog);
    connect(&window_, &frmMain::SoundChosen, &sound_, &SoundSupport::ShowDialog);
    connect(&window_, &frmMain::FileDropped, this, &AuralisProgram::OpenChosenName);
    connect(&window_, &frmMain::VideoChosen, &video_, &VideoSupport::ShowChosen);
    connect(&window_, &frmMain::ProfileSaved, this, &AuralisProgram::ReadAmounts);
    // Only the typist's choices from here on: not the start-up's own.
    connect(&window_, &frmMain::PlayRateChosen, &session_, &TranscriptionSupport::RateChosen);
    // Owned by the menu bar.
    new ActionMenus(
        ActionRows::All(), actions_,
        [this](const QString& id) { return KeyChoices::KeyTextOf(id, session_.Keys()); },
        *window_.menuBar(), window_.HelpMenu());
}

void AuralisProgram::LoadProfileSettings() {
    ReadAmounts();
    // Without a rate to restore, the window keeps the one it has.
    if (const std::optional<QString> rate = session_.RateToRestore())
        window_.SetPlayRateText(*rate);
}

void AuralisProgram::ReadAmounts() {
    FastForwardSeconds_ = SettingsSchema::Read(SettingsSchema::FastForward);
    RewindSeconds_ = SettingsSchema::Read(SettingsSchema::Rewind);
}

// Translates a transport key's code into an action id, so the key takes the same path through the
// action table as a menu item.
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

// Opening, a command that is found and a jump to a mark call no Give here; refusals and the
// requests for a time do. A request to play a sentence is answered later, from a callback.
void AuralisProgram::Receive(const InstanceChannel::Message& message, InstanceReply* reply) {
    using Kind = InstanceChannel::Kind;
    const QString nothingLoaded = tr("No file is loaded in Auralis 2000.");
    const bool loaded = !player_->FileName().isEmpty();
    switch (message.kind) {
    case Kind::Open:
        OpenHandedOver(message.argument);
        return;
    case Kind::Command:
        // The id is checked against the action rows first, so an unknown name can be refused by
        // name.
        if (ActionRows::Find(message.argument))
            RunAction(message.argument);
        else
            reply->Give({false, tr("Auralis 2000 has no command \"%1\".").arg(message.argument)});
        return;
    case Kind::Timestamp:
        reply->Give(loaded ? InstanceChannel::Answer{true, session_.TimestampOf(
                                                               player_->CurrentPosition())}
                           : InstanceChannel::Answer{false, nothingLoaded});
        return;
    case Kind::GoToMark: {
        const std::optional<InstanceChannel::CursorInParagraph> cursor =
            InstanceChannel::CursorOf(message.argument);
        // An argument that cannot be read as a cursor and a paragraph without an earlier mark both
        // leave position empty, and so get the same refusal.
        const std::optional<double> position =
            cursor ? session_.PositionBefore(cursor->paragraph, cursor->at) : std::nullopt;
        // Tested before the position, so that with no file loaded the typist reads that reason and
        // not the one about a missing mark.
        if (!loaded)
            reply->Give({false, nothingLoaded});
        else if (!position)
            reply->Give({false, tr("There is no time mark at or before the cursor in this "
                                   "paragraph.")});
        else
            actions_.GoTo(*position);
        return;
    }
    case Kind::PlayFrom:
        // The sentence has to be found first, so the answer outlives this call. Deferring comes
        // before PlayFrom, which may then call back at whatever moment it has a result.
        reply->Defer();
        // The reply object can be gone by the time the result comes, hence the QPointer and its
        // test. An empty problem means success: "" gives {true, ""}, while any text gives false
        // with that text as the reason.
        sentences_.PlayFrom(message.argument,
                            [reply = QPointer<InstanceReply>(reply)](const QString& problem) {
                                if (reply)
                                    reply->Give({problem.isEmpty(), problem});
                            });
        return;
    case Kind::Flag: {
        const DictationSupport::Flagged flagged = dictation_.Flag(message.argument);
        // A position means the flag was set, and its time goes back as plain text; otherwise
        // problem holds the reason.
        reply->Give(flagged.position
                        ? InstanceChannel::Answer{true, Timestamp::Text(*flagged.position, 0,
                                                                        Timestamp::Format::Plain)}
                        : InstanceChannel::Answer{false, flagged.problem});
        return;
    }
    }
}

// The context is made of callbacks into the window and the opening context, so a rate or a name
// from the desktop goes the way the program's own do. Rate changes are connected before Start, so
// none is missed once the service runs.
void AuralisProgram::StartMediaControls() {
    mpris_ = std::make_unique<MprisService>(
        MprisContext{*player_, actions_, [this] { return window_.PlayRateText(); },
                     [this](const QString& text) { window_.SetPlayRateText(text); },
                     [this] { window_.ComeForward(); },
                     [this](const QString& name) { mod_AuralisAPI::OpenTypedName(name, opening_); }});
    connect(&window_, &frmMain::PlayRateChosen, mpris_.get(), &MprisService::RateChanged);
    mpris_->Start();
}

void AuralisProgram::StartDictationList() {
    dictation_.Start();
}

void AuralisProgram::DictationMoved(const QString& from, const QString& to) {
    // The window and the video are renamed only when the moved file is the loaded one. The session
    // is told in either case, since its recent names may hold a file that is not loaded.
    if (player_->FileName() == from) {
        window_.ShowFileName(to);
        video_.SetFileName(to);
    }
    session_.FileMoved(from, to);
}

void AuralisProgram::OpenChosenName(const QString& name) {
    // The name is put where the file dialog would leave the chosen one, and OpenSelectedFile reads
    // it from there.
    opening_.cmndlg.FileName = name;
    mod_AuralisAPI::OpenSelectedFile(opening_);
}

// Shared by failed openings and player errors. The session and the dictation list are told before
// the message is shown, the latter with an empty name for no loaded file.
void AuralisProgram::ReportOpenFailure(const QString& reason) {
    session_.OpenFailed();
    dictation_.SetLoaded({});
    window_.ShowOpenFailureLater(reason);
}

void AuralisProgram::OpenRecent(const QString& name) {
    // An empty reason means there is nothing to report. Otherwise the message is shown at once,
    // over the main window.
    if (const QString reason = session_.OpenRecent(name, opening_); !reason.isEmpty())
        ShowOpenFailure(&window_, reason);
}

void AuralisProgram::WinHook_KeyDown(qint32& KeyCode, bool& Consumed) {
    // An out parameter for the hook: the key counts as used whatever the action then does.
    Consumed = true;
    RunHotkey(KeyCode);
}

void AuralisProgram::WinHook_CombinationDown(QKeyCombination combination, bool& Consumed) {
    Consumed = true;
    // The hook was given exactly the keys of chosenKeys_, so a combination it reports is normally
    // found; a missing one yields an empty id.
    actions_.Run(chosenKeys_.value(combination));
}

void AuralisProgram::SetHookKeys() {
    const KeyChoices::Grabs grabs = KeyChoices::GrabsOf(session_.Keys());
    // Emptied first, so that a key the typist has given up no longer runs its old action. A
    // combination listed twice would keep the later action.
    chosenKeys_.clear();
    for (const auto& [combination, action] : grabs.chosen)
        chosenKeys_.insert(combination, action);
    // The hook gets the map's own keys, which keeps what it grabs and what WinHook_CombinationDown
    // can look up the same.
    hook_.SetKeys(grabs.virtualKeys, chosenKeys_.keys());
}
