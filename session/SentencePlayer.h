#pragma once

#include <QObject>
#include <QString>
#include <functional>

class AlignSource;
class MediaPlayerControl;

// Plays from where a sentence typed earlier is spoken, for the word processor's Play from Cursor:
// asks the aligner for the sentence in a window of the loaded file around the position (the
// typist types behind the voice, so mostly before it), nearest the position first, then goes to
// its start and plays. One request at a time: a newer one ends the older with a refusal. GUI
// thread.
class SentencePlayer : public QObject {
    Q_OBJECT

public:
    // The window: this far before and after the position; a file this short is searched whole.
    // Narrow, because the aligner takes about a second for every minute of recording that it
    // searches beyond the near part.
    static constexpr double SecondsBefore = 90;
    static constexpr double SecondsAfter = 30;
    static constexpr double WholeFileSeconds = 120;

    // Called once per request: an empty problem when playing from the sentence, else why not,
    // for the typist.
    using Done = std::function<void(const QString& problem)>;

    // player and aligner must outlive this.
    SentencePlayer(MediaPlayerControl& player, AlignSource& aligner, QObject* parent = nullptr);
    ~SentencePlayer() override;

    void PlayFrom(const QString& sentence, Done done);

private:
    void Answer(const QString& problem);

    MediaPlayerControl& player_;
    AlignSource& aligner_;
    Done pending_;
};
