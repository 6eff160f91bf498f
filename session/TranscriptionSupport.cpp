/*
 * Ties the settings, the state store, the backstep and the session tracker together for one
 * player. The backstep and the tracker get the options through lambdas that read options_ when
 * called, so replacing options_ when the dialog applies is enough to reach them. Timestamp calls
 * use the offset in options_, while names and moves go on to the tracker. A chosen rate waits in
 * chosenRate_ until the timer, the program's end, Finish or the destructor has it written.
 */
#include "TranscriptionSupport.h"

#include "Addresses.h"
#include "BackstepOnPause.h"
#include "CommonDialog.h"
#include "ReadableFile.h"
#include "SessionTracker.h"
#include "frmTranscriptionSettings.h"
#include "mod_AuralisAPI.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <utility>

TranscriptionSupport::TranscriptionSupport(MediaPlayerControl& player, ActionTable& actions,
                                           QWidget* window, const QString& stateFolder)
    : window_(window), options_(TranscriptionOptions::Load()),
      store_(std::make_unique<StateFile>(stateFolder)),
      backstep_(std::make_unique<BackstepOnPause>(player, actions,
                                                  [this] { return options_.backstepSeconds; })),
      tracker_(std::make_unique<SessionTracker>(player, store_, [this] { return options_; })),
      rateTimer_(new QTimer(this)) {
    connect(backstep_.get(), &BackstepOnPause::SteppedBack, tracker_.get(),
            &SessionTracker::SteppedBack);
    connect(&store_, &StateStore::Problem, this, &TranscriptionSupport::Problem);
    connect(tracker_.get(), &SessionTracker::Resumed, this, &TranscriptionSupport::Resumed);
    rateTimer_->setObjectName(QStringLiteral("tmrKeepRate"));
    rateTimer_->setSingleShot(true);
    rateTimer_->setInterval(RateSettleMs);
    connect(rateTimer_, &QTimer::timeout, this, &TranscriptionSupport::KeepChosenRate);
    // The window may outlive the event loop; the rate must not wait for it.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &TranscriptionSupport::KeepChosenRate);
}

TranscriptionSupport::~TranscriptionSupport() {
    // Runs while the timer, a child of this object, still exists. After Finish it finds
    // chosenRate_ empty unless another rate was chosen since, and so writes nothing twice.
    KeepChosenRate();
}

void TranscriptionSupport::Settle() {
    tracker_->Settle();
}

QString TranscriptionSupport::Finish() {
    KeepChosenRate();
    // The tracker must settle before the store closes, so that the last position is part of what
    // is written.
    tracker_->Settle();
    return store_.Close();
}

QString TranscriptionSupport::TimestampOf(double position) const {
    return Timestamp::Text(position, options_.timestampOffsetSeconds, options_.timestampFormat);
}

std::optional<double> TranscriptionSupport::PositionOf(const QString& text) const {
    return Timestamp::Position(text, options_.timestampOffsetSeconds);
}

std::optional<double> TranscriptionSupport::PositionBefore(const QString& paragraph,
                                                           qsizetype at) const {
    return Timestamp::PositionBefore(paragraph, at, options_.timestampOffsetSeconds);
}

void TranscriptionSupport::NameOpened(const QString& name) {
    tracker_->NameOpened(name);
}

void TranscriptionSupport::FileMoved(const QString& from, const QString& to) {
    tracker_->FileMoved(from, to);
}

void TranscriptionSupport::OpenFailed() {
    tracker_->OpenFailed();
}

QStringList TranscriptionSupport::RecentNames() const {
    return tracker_->RecentNames();
}

QString TranscriptionSupport::OpenRecent(const QString& name,
                                         mod_AuralisAPI::OpeningContext& opening) {
    if (!Addresses::IsWebAddress(name)) {
        QFile file;
        const QUrl url(name);
        const QString local = url.isLocalFile() ? url.toLocalFile() : name;
        if (const QString reason = ReadableFile::Open(local, file); !reason.isEmpty()) {
            tracker_->ForgetRecent(name);
            return reason;
        }
    }
    opening.cmndlg.FileName = name;
    mod_AuralisAPI::OpenSelectedFile(opening);
    return {};
}

std::optional<QString> TranscriptionSupport::RateToRestore() const {
    if (!options_.rememberRate)
        return std::nullopt;
    return TranscriptionOptions::LastRate();
}

void TranscriptionSupport::RateChosen(const QString& rate) {
    if (!options_.rememberRate)
        return;
    chosenRate_ = rate;
    // Starting a running timer begins its wait anew: choices at 0, 400 and 800 ms lead to one
    // write, at 1800 ms, of the last rate.
    rateTimer_->start();
}

void TranscriptionSupport::KeepChosenRate() {
    rateTimer_->stop();
    // The exchange empties chosenRate_ as it takes the rate, so whichever caller comes first
    // writes it and the later ones find nothing.
    if (const std::optional<QString> rate = std::exchange(chosenRate_, std::nullopt))
        TranscriptionOptions::KeepRate(*rate);
}

void TranscriptionSupport::ShowDialog() {
    // The dialog deletes itself when closed, which clears the QPointer; the next call then builds
    // a new one from the store. A dialog still open is only brought forward, with its unsaved
    // edits.
    if (!dialog_) {
        dialog_ = new frmTranscriptionSettings(window_);
        connect(dialog_, &frmTranscriptionSettings::OptionsApplied, this,
                [this](const TranscriptionOptions& options) {
                    // Compared before options_ is replaced, and sent after, so that a receiver
                    // calling Keys() already gets the new keys.
                    const bool keysChanged = options.keys != options_.keys;
                    options_ = options;
                    if (keysChanged)
                        Q_EMIT KeysChanged();
                });
        connect(dialog_, &frmTranscriptionSettings::ChoosingKey, this,
                &TranscriptionSupport::ChoosingKey);
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}
