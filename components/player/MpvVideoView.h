#pragma once

#include <QOpenGLWindow>

struct mpv_handle;
struct mpv_render_context;

// The picture of a player's engine, drawn through libmpv's render API straight into this
// window's own OpenGL surface (software OpenGL such as Mesa's llvmpipe will do), with black bars
// that keep the picture's shape. It is a native window put into a widget with
// QWidget::createWindowContainer, so a frame costs one pass: no offscreen framebuffer composed
// into the top-level window afterwards. It takes no input: mouse events reach the widget below.
//
// A frame is drawn only when the engine has a new one or needs a redraw: its update callback, on
// one of the engine's threads, only posts a check to the GUI thread, which asks the engine
// whether a frame is due (mpv_render_context_update) and schedules a paint if so. Drawing never
// waits for the frame's display time, so the GUI thread is not held up between frames.
//
// The engine decodes the picture while a view is attached: from the view's first paint until
// Release, the native surface going away (the window container hiding or ending) or the view's
// end; each frees the engine's renderer and its OpenGL resources. Made by MediaPlayer, which
// releases it before the engine ends, also when the engine ends by itself: libmpv aborts the
// program when a core ends under a live renderer. Lives on the GUI thread.
class MpvVideoView : public QOpenGLWindow {
    Q_OBJECT

public:
    explicit MpvVideoView(mpv_handle* engine);
    ~MpvVideoView() override;

    // Detaches from the engine for good: no picture is decoded or drawn afterwards, also when the
    // view is first shown after this. Frees the renderer before returning, so that the engine may
    // end next. Safe to call twice.
    void Release();

Q_SIGNALS:
    // No picture can be drawn here (OpenGL or the render API refused): why, in libmpv's words.
    void Failed(const QString& problem);

protected:
    void initializeGL() override;
    void paintGL() override;
    bool event(QEvent* event) override;

private:
    static void RequestFrame(void* view);
    void ReportSwap();

    mpv_handle* engine_;
    mpv_render_context* render_ = nullptr;
};
