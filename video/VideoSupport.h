#pragma once

#include <QObject>
#include <QString>
#include <memory>

class MediaPlayerControl;
class QWidget;
class frmVideo;

// The video window as the program wires it: made the first time a picture is to be shown, so
// that start-up never loads OpenGL; shown when a file with a picture loads while the Show Video
// setting allows, and as the typist chooses (which the setting keeps). GUI thread.
class VideoSupport : public QObject {
    Q_OBJECT

public:
    // player must outlive this; the video window first opens clear of keepClearOf, which may
    // still be under construction here and may end first.
    VideoSupport(MediaPlayerControl& player, QWidget& keepClearOf);
    ~VideoSupport() override;

    // The typist showed or hid the window (Features > Show Video...): kept as the setting.
    void ShowChosen(bool shown);
    // The loaded file has a picture, or none: the window follows while the setting allows.
    void VideoChanged(bool hasVideo);
    // The loaded file's name, for the window's title.
    void SetFileName(const QString& name);

Q_SIGNALS:
    // The window was shown or hidden: the menu's check follows.
    void Shown(bool shown);

private:
    void Show(bool shown);

    MediaPlayerControl& player_;
    // Only its address until the program runs, when the window is made.
    QWidget& keepClearOf_;
    std::unique_ptr<frmVideo> window_;
};
