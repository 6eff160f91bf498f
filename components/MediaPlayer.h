#pragma once

#include "MediaPlayerControl.h"

// The real player: MediaPlayerControl over one libmpv handle, with its own display (position bar
// that seeks, play/pause and stop buttons, elapsed and total time, a status line) and its options
// dialog (volume and audio output, stored with the program's settings).
class MediaPlayer : public MediaPlayerControl {
    Q_OBJECT

public:
    explicit MediaPlayer(QWidget* parent = nullptr);
    ~MediaPlayer() override;

    QString FileName() const override;
    void SetFileName(const QString& name) override;
    double CurrentPosition() const override;
    void SetCurrentPosition(double seconds) override;
    double Duration() const override;
    void SetRate(double rate) override;
    int PlayState() const override;
    void Play() override;
    void Pause() override;
    void ShowDialog(int which) override;
};
