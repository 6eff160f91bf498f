#pragma once

#include "ActionTable.h"
#include "CommonDialog.h"
#include "mod_AuralisAPI.h"

#include <QHash>
#include <QKeyCombination>
#include <QMainWindow>
#include <QPointer>
#include <memory>

class MediaPlayerControl;
class MprisService;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class PeaksProcess;
class PedalSupport;
class DesktopKeys;
class TranscriptionSupport;
class WaveformView;
class WinHook;
class frmAbout;
class frmProfile;

// The main window: the file box, the rate list, the player and the menus. Creating it is the
// whole start-up: it reads the typist's amounts, then opens what the command line names.
class frmMain : public QMainWindow {
    Q_OBJECT

public:
    // Takes ownership of player. commandLine is the program's arguments as one text.
    frmMain(MediaPlayerControl* player, const QString& commandLine, QWidget* parent = nullptr);
    ~frmMain() override;

    // The maker's web site; the Help menu's links add their paths to it.
    static const QString MakerWebSite;

    qint32 FastForwardSeconds() const { return FastForwardSeconds_; }
    qint32 RewindSeconds() const { return RewindSeconds_; }
    CommonDialog& Cmndlg() { return cmndlg_; }

    // Start-up: the rate list to "1.00", then the two amounts from the settings store.
    void LoadProfileSettings();
    // Reads the two amounts from the settings store again; the next rewind or fast forward uses
    // them. Also run whenever the Typist Profile dialog has stored new amounts.
    void ReadAmounts();
    void UpdateActionsMenu();
    void UpdateTitleProgress();
    void StepPlayRate(const QString& direction);
    void RunHotkey(qint32 virtualKey);
    // Runs an action of the action table by its id; false for an id it does not know.
    bool RunAction(const QString& id);
    // Opens what a later start of the program was given (its arguments as one text; nothing
    // when blank), and comes to the front.
    void OpenHandedOver(const QString& commandLine);
    // Offers the player to the desktop's media controls (MPRIS); nothing, quietly, without a
    // session bus. Once, after the window is shown: the bus is no part of start-up.
    void StartMediaControls();
    // Something the typist should be told once (keys held elsewhere, a pedal that cannot be read),
    // in a box that does not hold up the work.
    void ShowNotice(const QString& text);

private:
    void BuildControls();
    void BuildMenus();
    void ConnectPlayer();
    void WriteFileBox(const QString& name);
    void SendSelectedRate();
    void OpenWebLink(const QString& path);
    void ShowProfileSettings();
    void ShowAbout();
    // Raises and activates form when it is shown; false when there is none to show.
    static bool ShowAgain(QWidget* form);
    void ReportOpenFailure(const QString& reason);
    // Shows or hides the waveform under the controls; the window's fixed size follows.
    void ShowWaveform(bool shown);
    void WinHook_KeyDown(qint32& KeyCode, bool& Consumed);
    void WinHook_CombinationDown(QKeyCombination combination, bool& Consumed);
    // Gives the hook the typist's keys as the transcription settings have them: the transport keys
    // on their own slots by their codes, every other key as a combination with its action in
    // chosenKeys_.
    void SetHookKeys();
    // Something the typist should see in passing (an action that did nothing, and why): a tip
    // below the file box that goes by itself; the caption is left alone.
    void ShowHint(const QString& text);
    // The recent names between the File menu's first line and Exit, with a line of their own.
    void ShowRecentNames();

    MediaPlayerControl* MediaPlayer_;
    ActionTable actions_;
    CommonDialog cmndlg_;
    mod_AuralisAPI::OpeningContext opening_;
    qint32 FastForwardSeconds_ = 0;
    qint32 RewindSeconds_ = 0;

    QLabel* lblFileName_ = nullptr;
    QLineEdit* txtFileName_ = nullptr;
    QPushButton* cmdOpen_ = nullptr;
    QLabel* lblPlayRate_ = nullptr;
    QComboBox* cmbPlayRate_ = nullptr;
    QTimer* tmrTitle_ = nullptr;
    QMenu* mnuFile_ = nullptr;
    QList<QAction*> mnuRecent_;
    QMenu* mnuActions_ = nullptr;
    WinHook* WinHook_ = nullptr;
    QHash<QKeyCombination, QString> chosenKeys_;
    PeaksProcess* peaks_ = nullptr;
    WaveformView* waveform_ = nullptr;
    // Before the window's children go: its actions run on actions_ until it is gone.
    std::unique_ptr<PedalSupport> pedal_;
    // Before the window's children go, as the pedal; keeps the position of the loaded file then.
    std::unique_ptr<TranscriptionSupport> session_;
    // Before the window's children go, as the pedal.
    std::unique_ptr<MprisService> mpris_;
    // Before the window's children go, as the pedal: its keys run actions_.
    std::unique_ptr<DesktopKeys> desktopKeys_;
    QPointer<frmProfile> profile_;
    QPointer<frmAbout> about_;
};
