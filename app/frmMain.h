#pragma once

#include "CommonDialog.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <optional>
#include <utility>

class MediaPlayerControl;
class PeaksSource;
class ElidedLabel;
class QComboBox;
class QMimeData;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class WaveformView;
class frmAbout;
class frmProfile;

// The main window: the file box, the rate list, the player, the waveform, the menus and the
// caption. A form and nothing more: what the typist chooses in it goes out as signals, which
// AuralisProgram turns into actions, dialogs and openings. Lives on the GUI thread.
class frmMain : public QMainWindow {
    Q_OBJECT

public:
    // Shows player and a waveform drawn from peaks; both must outlive the window, which gives the
    // player back (out of its controls) when it goes.
    frmMain(MediaPlayerControl* player, PeaksSource& peaks, QWidget* parent = nullptr);
    ~frmMain() override;

    // The maker's web site; the Help menu's links add their paths to it.
    static const QString MakerWebSite;

    CommonDialog& Cmndlg() { return cmndlg_; }

    void UpdateActionsMenu();
    void UpdateTitleProgress();
    // The status line: the position of the length, and the time left at the rate chosen.
    void UpdateStatusLine();
    void StepPlayRate(const QString& direction);

    // The rate list's selected text, and selecting one (which sends it to the player).
    QString PlayRateText() const;
    void SetPlayRateText(const QString& text);

    // The name being opened: into the file box (without any password) and the waveform.
    void ShowFileName(const QString& name);
    // Tells the typist that a name could not be opened, once the window is on the screen.
    void ShowOpenFailureLater(const QString& reason);
    // Something the typist should be told once (keys held elsewhere, a pedal that cannot be read),
    // in a box that does not hold up the work.
    void ShowNotice(const QString& text);
    // Something the typist should see in passing (an action that did nothing, and why): a tip
    // below the file box that goes by itself; the caption is left alone.
    void ShowHint(const QString& text);
    // Asks, in a box that does not hold up the work, whether to take over a dictation another
    // typist claimed and has not renewed the claim of for a while; TakeOverWanted on Yes.
    void AskTakeOver(const QString& path, const QString& typist);
    // Brings the window to the front, restored when it was minimised.
    void ComeForward();
    // The recent names between the File menu's first line and Exit, with a line of their own.
    void SetRecentNames(const QStringList& names);
    // The Help menu, which stays last: menus of the program's own go before it.
    QAction* HelpMenu() const;
    // Features > Show Video... is checked while the video window is shown.
    void SetVideoChecked(bool shown);
    // The loop that plays, shaded in the waveform (start and end in seconds); nothing: none.
    void ShowLoopSpan(std::optional<std::pair<double, double>> span);
    // The loaded file's flags, marked in the waveform.
    void ShowFlags(const QList<double>& positions);
    // The waveform's peaks are wanted (by the phrases): read again after a failed read.
    void WantPeaks();
    // The sound switches that are on, in the status line, so that a file that sounds other than
    // it should tells why.
    void ShowSoundSwitches(const QStringList& on);

Q_SIGNALS:
    // A menu item of the transport's actions was chosen.
    void ActionChosen(const QString& id);
    void OpenChosen();
    void OpenUrlChosen();
    // One of the recent names in the File menu.
    void RecentChosen(const QString& name);
    // The File menu opens; the recent names are wanted now (SetRecentNames).
    void RecentNamesWanted();
    void TakeOverWanted(const QString& path);
    void FootPedalChosen();
    void TranscriptionSettingsChosen();
    void DesktopKeysChosen();
    // Features > Show Video... was checked (shown) or unchecked.
    void VideoChosen(bool shown);
    void SoundChosen();
    // A file (a local path or a web address) was dropped onto the window.
    void FileDropped(const QString& name);
    // The Typist Profile dialog stored new amounts.
    void ProfileSaved();
    // The typist or a step chose another rate in the list.
    void PlayRateChosen(const QString& text);
    // The window was closed (File > Exit, the window manager, the program quitting): the
    // program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The one file or address a drag carries; empty when it carries none or several.
    static QString DroppedName(const QMimeData* data);
    void BuildControls(PeaksSource& peaks);
    void BuildMenus();
    void ConnectPlayer();
    void SendSelectedRate();
    void OpenWebLink(const QString& path);
    void ShowProfileSettings();
    void ShowAbout();
    // Raises and activates form when it is shown; false when there is none to show.
    static bool ShowAgain(QWidget* form);
    // Shows or hides the waveform under the controls; the window's fixed size follows.
    void ShowWaveform(bool shown);

    MediaPlayerControl* MediaPlayer_ = nullptr;
    CommonDialog cmndlg_;
    QLabel* lblFileName_ = nullptr;
    QLineEdit* txtFileName_ = nullptr;
    QPushButton* cmdOpen_ = nullptr;
    QLabel* lblPlayRate_ = nullptr;
    QComboBox* cmbPlayRate_ = nullptr;
    QTimer* tmrTitle_ = nullptr;
    static constexpr int StatusRefreshMs = 100;
    QTimer* tmrStatus_ = nullptr;
    QLabel* lblPosition_ = nullptr;
    ElidedLabel* lblSwitches_ = nullptr;
    QLabel* lblRemaining_ = nullptr;
    QMenu* mnuFile_ = nullptr;
    QList<QAction*> mnuRecent_;
    QMenu* mnuActions_ = nullptr;
    QAction* mnuShowVideo_ = nullptr;
    QMenu* mnuHelp_ = nullptr;
    WaveformView* waveform_ = nullptr;
    QPointer<frmProfile> profile_;
    QPointer<frmAbout> about_;
};
