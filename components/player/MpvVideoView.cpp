#include "MediaPlayerInternals.h"

#include "MpvVideoView.h"

#include "MpvLibrary.h"
#include "MpvNames.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPlatformSurfaceEvent>
#include <mpv/render_gl.h>
#include <utility>

namespace {

void* ProcAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

void SetVideoTrack(mpv_handle* engine, const char* track) {
    const char* value = track;
    MpvApi::mpv_set_property_async(engine, 0, MpvNames::Option::Vid, MPV_FORMAT_STRING, &value);
}

} // namespace

MpvVideoView::MpvVideoView(mpv_handle* engine) : engine_(engine) {
    setObjectName(QStringLiteral("MpvVideoView"));
    setFlag(Qt::WindowTransparentForInput);
    connect(this, &QOpenGLWindow::frameSwapped, this, &MpvVideoView::ReportSwap);
}

MpvVideoView::~MpvVideoView() {
    Release();
}

void MpvVideoView::Release() {
    // Forgotten also when no renderer was made yet, so that a first paint after this makes none.
    mpv_handle* const engine = std::exchange(engine_, nullptr);
    if (render_ == nullptr)
        return;
    SetVideoTrack(engine, MpvNames::Value::No);
    // Freeing waits for the engine's video output to end, which needs this view's context
    // (QOpenGLWindow makes it current on a surface of its own once the window's is gone).
    makeCurrent();
    MpvApi::mpv_render_context_free(render_);
    render_ = nullptr;
    doneCurrent();
}

bool MpvVideoView::event(QEvent* event) {
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
        Release();
    return QOpenGLWindow::event(event);
}

void MpvVideoView::initializeGL() {
    if (engine_ == nullptr)
        return;
    mpv_opengl_init_params gl{&ProcAddress, nullptr};
    mpv_render_param params[]{
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (const int error = MpvApi::mpv_render_context_create(&render_, engine_, params); error < 0) {
        render_ = nullptr;
        Q_EMIT Failed(tr("OpenGL cannot draw it here (%1)")
                          .arg(QString::fromUtf8(MpvApi::mpv_error_string(error))));
        return;
    }
    MpvApi::mpv_render_context_set_update_callback(render_, &MpvVideoView::RequestFrame, this);
    SetVideoTrack(engine_, MpvNames::Value::Auto);
}

void MpvVideoView::paintGL() {
    if (render_ == nullptr) {
        QOpenGLContext::currentContext()->functions()->glClearColor(0, 0, 0, 1);
        QOpenGLContext::currentContext()->functions()->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const qreal ratio = devicePixelRatio();
    mpv_opengl_fbo fbo{static_cast<int>(defaultFramebufferObject()),
                       static_cast<int>(width() * ratio), static_cast<int>(height() * ratio), 0};
    int flipY = 1;
    int blockForTargetTime = 0;
    mpv_render_param params[]{{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                              {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                              {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &blockForTargetTime},
                              {MPV_RENDER_PARAM_INVALID, nullptr}};
    MpvApi::mpv_render_context_render(render_, params);
}

void MpvVideoView::ReportSwap() {
    if (render_ != nullptr)
        MpvApi::mpv_render_context_report_swap(render_);
}

void MpvVideoView::RequestFrame(void* view) {
    // On one of the engine's threads; the view outlives every call (freeing the render context
    // waits for them), and a check posted to it is dropped should it go first.
    auto* self = static_cast<MpvVideoView*>(view);
    QMetaObject::invokeMethod(
        self,
        [self] {
            if (self->render_ != nullptr &&
                (MpvApi::mpv_render_context_update(self->render_) & MPV_RENDER_UPDATE_FRAME) != 0)
                self->update();
        },
        Qt::QueuedConnection);
}
