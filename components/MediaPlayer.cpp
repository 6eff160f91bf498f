/*
 * A player with no playback behind it: setters and commands do nothing, position and duration read
 * 0, the file name is empty and the state is always Stopped.
 */
#include "MediaPlayer.h"

MediaPlayer::MediaPlayer(QWidget* parent) : MediaPlayerControl(parent) {}
MediaPlayer::~MediaPlayer() = default;
QString MediaPlayer::FileName() const { return {}; }
void MediaPlayer::SetFileName(const QString&) {}
double MediaPlayer::CurrentPosition() const { return 0; }
void MediaPlayer::SetCurrentPosition(double) {}
double MediaPlayer::Duration() const { return 0; }
void MediaPlayer::SetRate(double) {}
int MediaPlayer::PlayState() const { return Stopped; }
void MediaPlayer::Play() {}
void MediaPlayer::Pause() {}
void MediaPlayer::ShowDialog(int) {}
