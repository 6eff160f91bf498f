#pragma once

#include "StateFile.h"
#include "StateStore.h"
#include "TranscriptionOptions.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

class ActionTable;
class BackstepOnPause;
class MediaPlayerControl;
class QTimer;
class QWidget;
class SessionTracker;
class frmTranscriptionSettings;

namespace mod_AuralisAPI {
struct OpeningContext;
}

// The typist's comforts in the program: the backstep on pause, timestamps, resuming files where
// they stood, the recent names and the remembered rate, with the Transcription Settings dialog
// that sets them. Lives on the GUI thread.
class TranscriptionSupport : public QObject {
    Q_OBJECT

public:
    // player and actions must outlive this object; stateFolder holds the state file. window
    // parents the dialog, which is then the window's; it may go before this object.
    TranscriptionSupport(MediaPlayerControl& player, ActionTable& actions, QWidget* window,
                         const QString& stateFolder = StateFile::DefaultFolder());
    ~TranscriptionSupport() override;

    // The mark for a position, and the position a text's first mark names, as the settings
    // have the format and offset now.
    QString TimestampOf(double position) const;
    std::optional<double> PositionOf(const QString& text) const;
    // The position of the mark the cursor at index `at` of a paragraph stands in or after.
    std::optional<double> PositionBefore(const QString& paragraph, qsizetype at) const;

    // The opening routines' report of a name being opened, and of its failure.
    void NameOpened(const QString& name);
    void OpenFailed();
    // A file has moved (SessionTracker::FileMoved).
    void FileMoved(const QString& from, const QString& to);

    // The typist's global keys as the settings have them now (KeyChoices' slots).
    const QList<KeyChoices::Choice>& Keys() const { return options_.keys; }

    // The names opened last, newest first, from memory.
    QStringList RecentNames() const;
    // The kept state, which the dictation list reads its progress from and keeps its marks in.
    StateStore& Store() { return store_; }
    // Opens one of them through the opening routines. A local file that is gone (or is no regular
    // file) leaves the list and is not opened, so the player keeps what it has; the reason is
    // returned then, empty otherwise.
    QString OpenRecent(const QString& name, mod_AuralisAPI::OpeningContext& opening);

    // The rate list's text to select at start-up, after the list's own first choice; nothing
    // when the rate is not remembered.
    std::optional<QString> RateToRestore() const;
    // The typist chose a rate. Kept once the choices settle (RateSettleMs without another), so a
    // burst of changes (a held key, a media control's slider) writes the settings file once; a
    // rate still waiting is kept at once when the program ends or this object goes.
    void RateChosen(const QString& rate);
    static constexpr int RateSettleMs = 1000;

    // Shows the Transcription Settings dialog, not modal, or brings it forward; returns at once.
    void ShowDialog();

    // Keeps where playback stands and starts writing the state; returns at once (the desktop
    // session is about to end).
    void Settle();
    // The program ends: keeps where playback stands and the rate chosen, and writes the state,
    // blocking. Returns why the state could not be written; empty when it was.
    QString Finish();

Q_SIGNALS:
    // The typist stored other global keys (KeyChoices); they should take effect at once.
    void KeysChanged();
    // The dialog waits for the typist to press a key to choose (true), or no longer (false).
    void ChoosingKey(bool choosing);
    // Positions and recent names cannot be kept (StateStore::Problem); sent once.
    void Problem(const QString& text);
    // The loaded file was put back where it was left (SessionTracker::Resumed).
    void Resumed(double position);

private:
    void KeepChosenRate();

    QWidget* window_;
    TranscriptionOptions options_;
    StateStore store_;
    std::unique_ptr<BackstepOnPause> backstep_;
    std::unique_ptr<SessionTracker> tracker_;
    QPointer<frmTranscriptionSettings> dialog_;
    QTimer* rateTimer_;
    std::optional<QString> chosenRate_;
};
