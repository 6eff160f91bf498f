#include "MediaPlayerInternals.h"

#include "MediaPlayer.h"
#include "MpvVideoView.h"

bool MediaPlayer::HasVideo() const {
    return m_hasVideo;
}

QWidget* MediaPlayer::CreateVideoView(QWidget* parent) {
    if (!m_engine)
        return nullptr;
    // One view at a time draws the engine's picture.
    if (m_videoView)
        m_videoView->Release();
    m_videoView = new MpvVideoView(m_engine.get());
    // The container owns the view and ends it with itself.
    QWidget* container = QWidget::createWindowContainer(m_videoView, parent);
    container->setObjectName(QStringLiteral("MpvVideoContainer"));
    return container;
}
