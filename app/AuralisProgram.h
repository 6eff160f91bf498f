#pragma once

#include "ActionTable.h"
#include "AlignProcess.h"
#include "DesktopKeys.h"
#include "DictationSupport.h"
#include "InstanceReply.h"
#include "PeaksProcess.h"
#include "PedalSupport.h"
#include "ScreenFit.h"
#include "SentencePlayer.h"
#include "SoundSupport.h"
#include "TranscriptionSupport.h"
#include "VideoSupport.h"
#include "WinHook.h"
#include "frmMain.h"
#include "mod_AuralisAPI.h"

#include <QHash>
#include <QKeyCombination>
#include <QObject>
#include <memory>

class MediaPlayerControl;
class MprisService;

// What the program is made of, built once by main(): the player, the action table, every source
// that runs its actions (the X11 key hook, the pedal, the desktop's keys, the menus, the media
// controls; --command comes in through RunAction), one support object per capability, which
// registers its actions' handlers, and the window that shows the player. Not a widget. Lives on
// the GUI thread.
//
// Ownership: the members below, built in their order and taken down in the reverse one; none of
// them is a QObject child of another. The window comes last, so it goes first, taking with it the
// dialogs it parents, while those they show are still there; it shows the player without owning it.
class AuralisProgram : public QObject {
    Q_OBJECT

public:
    // Takes ownership of player. commandLine is the program's arguments as one text; what it names
    // is opened at once.
    AuralisProgram(MediaPlayerControl* player, const QString& commandLine);
    ~AuralisProgram() override;

    frmMain& Window() { return window_; }
    // The global keys' hook; its reports run the typist's keys.
    WinHook& Hook() { return hook_; }

    qint32 FastForwardSeconds() const { return FastForwardSeconds_; }
    qint32 RewindSeconds() const { return RewindSeconds_; }

    // Start-up: the two amounts from the settings store, then the remembered rate.
    void LoadProfileSettings();
    // Reads the two amounts from the settings store again; the next rewind or fast forward uses
    // them. Also run whenever the Typist Profile dialog has stored new amounts.
    void ReadAmounts();
    void RunHotkey(qint32 virtualKey);
    // Runs an action of the action table by its id; false for an id it does not know.
    bool RunAction(const QString& id);
    // Opens what a later start of the program was given (its arguments as one text; nothing
    // when blank), and brings the window to the front.
    void OpenHandedOver(const QString& commandLine);
    // A message of the instance socket (a later start's name, --command, the word processor's
    // requests), answered through reply: handled, with the time mark or the flag's time where
    // one is asked for, or refused with the reason for the typist.
    void Receive(const InstanceChannel::Message& message, InstanceReply* reply);
    // Offers the player to the desktop's media controls (MPRIS); nothing, quietly, without a
    // session bus. Once, after the window is shown: the bus is no part of start-up.
    void StartMediaControls();
    // Starts reading the dictation folders; after the window is shown, as the media controls.
    void StartDictationList();

    // Ends the program as File > Exit does: every window of the program closes (the video
    // window's Show Video setting stays as it is) and the event loop ends. Closing the main
    // window, a signal to end and the desktop session's end all come here.
    void Quit();
    // The desktop session is ending: the typist's state is written now.
    void KeepState();
    // After the event loop: ends the dictation list (moves that have finished keep their marks)
    // and writes the typist's state, blocking. Returns why the state could not be written; empty
    // when it was.
    QString Finish();

private:
    // The construction's phases, in this order.
    void RegisterTransport();
    void ConnectCommandSources();
    void ConnectCapabilities();
    void ConnectWindow();

    void ReportOpenFailure(const QString& reason);
    void OpenRecent(const QString& name);
    void WinHook_KeyDown(qint32& KeyCode, bool& Consumed);
    void WinHook_CombinationDown(QKeyCombination combination, bool& Consumed);
    // Gives the hook the typist's keys as the transcription settings have them: the transport keys
    // on their own slots by their codes, every other key as a combination with its action in
    // chosenKeys_.
    void SetHookKeys();
    // A name dropped onto the window or chosen in the dictation list, opened as File > Open
    // opens the chosen one.
    void OpenChosenName(const QString& name);
    // Mark Done moved a file: the window's name and the recent names follow it.
    void DictationMoved(const QString& from, const QString& to);

    // Every window of the program opens inside the screen.
    ScreenFit screenFit_;
    qint32 FastForwardSeconds_ = 0;
    qint32 RewindSeconds_ = 0;
    // First in, last out: the session keeps the loaded file's position from it as it goes.
    std::unique_ptr<MediaPlayerControl> player_;
    // The waveform's peaks, read by a tool of ours; the phrases are found in them too.
    PeaksProcess peaks_;
    ActionTable actions_;
    TranscriptionSupport session_;
    WinHook hook_;
    QHash<QKeyCombination, QString> chosenKeys_;
    PedalSupport pedal_;
    DesktopKeys desktopKeys_;
    SoundSupport sound_;
    VideoSupport video_;
    // Reads the watched folders and keeps its marks in the session's store.
    DictationSupport dictation_;
    // Where a sentence typed in the word processor is spoken, found by a tool of ours.
    AlignProcess aligner_;
    SentencePlayer sentences_;
    // The parts above keep only its address while they are built.
    frmMain window_;
    mod_AuralisAPI::OpeningContext opening_;
    // Made by StartMediaControls, once the window is shown.
    std::unique_ptr<MprisService> mpris_;
    bool quitting_ = false;
};
