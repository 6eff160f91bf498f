#pragma once

#include <QPointer>
#include <QWidget>

class MediaPlayerControl;
class QLabel;
class QStackedLayout;

// The picture of the loaded file, in a window of its own beside the main window: titled after the
// file, any size (the picture keeps its shape, with black bars), kept where and how big the typist
// left it, on top of other windows when they choose so (its context menu). Alt+Enter or a
// double-click toggles full screen, Esc leaves it. Closing it only hides the picture; the sound
// plays on. The picture is decoded only while the window is shown. Lives on the GUI thread.
class frmVideo : public QWidget {
    Q_OBJECT

public:
    // player must outlive the window.
    explicit frmVideo(MediaPlayerControl& player, QWidget* parent = nullptr);
    ~frmVideo() override;

    // The loaded file's name as the title shows it (without any password).
    void SetFileName(const QString& name);

    // The window to leave in view: the first time this window shows with no place kept, it opens
    // beside that one, on its screen, as large as leaves it uncovered. Unless told, or when that
    // window is hidden then, the window system places this one. window may end first.
    void KeepClearOf(const QWidget& window);

Q_SIGNALS:
    // The typist closed the window (through the window manager). Not sent when the program
    // closes it on its way out.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void PlaceBesideKeptClear();
    void AttachView();
    void DetachView();
    void ShowMessage(const QString& text);
    void ToggleFullScreen();
    void SetAlwaysOnTop(bool onTop);

    MediaPlayerControl& player_;
    QStackedLayout* layout_;
    QLabel* message_;
    QWidget* view_ = nullptr;
    QPointer<const QWidget> keepClear_;
    // A place restored from the setting or chosen once here; kept from then on.
    bool placed_ = false;
};
