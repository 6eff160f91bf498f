#pragma once

#include <QOpenGLWidget>

struct mpv_handle;
struct mpv_render_context;

// The picture of a player's engine, drawn through libmpv's render API into this widget's OpenGL
// framebuffer (software OpenGL such as Mesa's llvmpipe will do), with black bars that keep the
// picture's shape. A frame is drawn when the engine asks for one: its update callback, which runs
// on the engine's threads, only schedules a repaint here. The engine decodes the picture while a
// view is attached (from the view's first paint until Release or its end). Made by MediaPlayer,
// which releases it before the engine ends. Lives on the GUI thread.
class MpvVideoView : public QOpenGLWidget {
    Q_OBJECT

public:
    MpvVideoView(mpv_handle* engine, QWidget* parent);
    ~MpvVideoView() override;

    // Detaches from the engine: no picture is decoded or drawn afterwards. Safe to call twice.
    void Release();
    // Why no picture can be drawn (OpenGL or the render API refused); empty while it can.
    QString Problem() const { return problem_; }

Q_SIGNALS:
    // Problem() has become non-empty.
    void Failed(const QString& problem);

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    static void RequestFrame(void* view);

    mpv_handle* engine_;
    mpv_render_context* render_ = nullptr;
    QString problem_;
};
