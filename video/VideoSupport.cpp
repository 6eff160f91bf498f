/*
 * Makes the video window the first time it is to be shown, and from then on shows and hides that
 * same one. A choice of the typist is saved as the setting; a loaded file only shows or hides the
 * window. Show and the window's Closed both send Shown.
 */
#include "VideoSupport.h"

#include "MediaPlayerControl.h"
#include "SettingsAccess.h"
#include "VideoSettings.h"
#include "frmVideo.h"

VideoSupport::VideoSupport(MediaPlayerControl& player, QWidget& keepClearOf)
    : player_(player), keepClearOf_(keepClearOf) {}

VideoSupport::~VideoSupport() = default;

void VideoSupport::ShowChosen(bool shown) {
    SettingsSchema::Batch().Set(VideoSettings::ShowVideo, shown).Save();
    Show(shown);
}

void VideoSupport::VideoChanged(bool hasVideo) {
    // A file with no picture passes this test, so an open window is hidden even while the setting
    // is off.
    if (hasVideo && !SettingsSchema::Read(VideoSettings::ShowVideo))
        return;
    Show(hasVideo);
}

void VideoSupport::SetFileName(const QString& name) {
    if (window_)
        window_->SetFileName(name);
}

void VideoSupport::Show(bool shown) {
    if (shown && !window_) {
        window_ = std::make_unique<frmVideo>(player_);
        window_->KeepClearOf(keepClearOf_);
        window_->SetFileName(player_.FileName());
        connect(window_.get(), &frmVideo::Closed, this, [this] {
            SettingsSchema::Batch().Set(VideoSettings::ShowVideo, false).Save();
            Q_EMIT Shown(false);
        });
    }
    if (window_)
        window_->setVisible(shown);
    Q_EMIT Shown(shown);
}
