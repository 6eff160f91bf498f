/*
 * Turns a request into an aligner search and its result into playback. PlayFrom refuses at once
 * what cannot be searched, otherwise keeps the callback in pending_ until Found or Refused ends
 * the request through Answer.
 */
#include "SentencePlayer.h"

#include "Addresses.h"
#include "AlignSource.h"
#include "MediaPlayerControl.h"

#include <algorithm>
#include <utility>

SentencePlayer::SentencePlayer(MediaPlayerControl& player, AlignSource& aligner, QObject* parent)
    : QObject(parent), player_(player), aligner_(aligner) {
    connect(&aligner_, &AlignSource::Found, this, [this](double start) {
        player_.SetCurrentPosition(start);
        if (player_.PlayState() != MediaPlayerControl::Playing)
            player_.Play();
        Answer({});
    });
    connect(&aligner_, &AlignSource::Refused, this, &SentencePlayer::Answer);
}

SentencePlayer::~SentencePlayer() {
    aligner_.Stop();
}

void SentencePlayer::PlayFrom(const QString& sentence, Done done) {
    // The old search is stopped before its callback is told, and before the new request is
    // checked.
    if (pending_) {
        aligner_.Stop();
        Answer(tr("A newer request took the place of this one."));
    }
    const QString name = player_.FileName();
    if (name.isEmpty()) {
        done(tr("No file is loaded in Auralis 2000."));
        return;
    }
    if (Addresses::IsWebAddress(name)) {
        done(tr("Play from the cursor works on files on a disk, not on web addresses."));
        return;
    }
    if (sentence.trimmed().isEmpty()) {
        done(tr("The cursor is not in a sentence."));
        return;
    }
    const double position = player_.CurrentPosition();
    const double duration = player_.Duration();
    // An unknown duration (0 or less) uses the window: position 300 searches 210 to 330.
    const bool whole = duration > 0 && duration <= WholeFileSeconds;
    // Set before Find, so an answer sent during that call finds its callback.
    pending_ = std::move(done);
    aligner_.Find(name, whole ? 0 : std::max(0.0, position - SecondsBefore),
                  whole ? duration : position + SecondsAfter, position, sentence);
}

void SentencePlayer::Answer(const QString& problem) {
    // Emptied before the call, so a callback runs once and may itself start a new request.
    if (Done done = std::exchange(pending_, {}))
        done(problem);
}
