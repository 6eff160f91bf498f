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
    // Queued: the receivers may end the view, which sends this from within its own paint.
    connect(m_videoView, &MpvVideoView::Failed, this, &MediaPlayer::SetVideoProblem,
            Qt::QueuedConnection);
    // The container owns the view and ends it with itself.
    QWidget* container = QWidget::createWindowContainer(m_videoView, parent);
    container->setObjectName(QStringLiteral("MpvVideoContainer"));
    return container;
}

QString MediaPlayer::VideoProblem() const {
    return m_videoProblem;
}

void MediaPlayer::SetVideoProblem(const QString& problem) {
    if (problem == m_videoProblem)
        return;
    m_videoProblem = problem;
    Q_EMIT VideoProblemChanged(problem);
}
