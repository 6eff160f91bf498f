/*
 * Shows the loaded file's picture, or a sentence saying why there is none, as two pages of a
 * stacked layout. The player makes the view once the window is shown, the window deletes it on
 * hiding, and AttachView chooses the page again whenever the player reports a change. Geometry and
 * the on-top choice are read from the settings in the constructor; geometry is saved on a hide
 * outside full screen, the on-top choice when it is picked in the menu. A close runs closeEvent
 * first and then hideEvent, which does the detaching and saving.
 */
#include "frmVideo.h"

#include "MediaPlayerControl.h"
#include "Redaction.h"
#include "SettingsAccess.h"
#include "VideoPlace.h"
#include "VideoSettings.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStackedLayout>
#include <QUrl>
#include <QWindow>

namespace {

constexpr int DefaultWidth = 640;
constexpr int DefaultHeight = 360;
// Smaller than this, a picture beside the main window is of no use.
constexpr int SmallestWidth = DefaultWidth / 2;
constexpr int SmallestHeight = DefaultHeight / 2;

} // namespace

frmVideo::frmVideo(MediaPlayerControl& player, QWidget* parent)
    : QWidget(parent, Qt::Window), player_(player), layout_(new QStackedLayout(this)),
      message_(new QLabel(this)) {
    setObjectName(QStringLiteral("frmVideo"));
    setWindowTitle(tr("Video - Auralis 2000"));
    setStyleSheet(QStringLiteral("frmVideo { background: black; } QLabel { color: white; }"));
    setAttribute(Qt::WA_StyledBackground);
    message_->setObjectName(QStringLiteral("lblVideoMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(message_);
    resize(DefaultWidth, DefaultHeight);
    // restoreGeometry returns false for bytes it does not know, which leaves the default size and
    // lets the first show choose a place.
    placed_ = restoreGeometry(
        QByteArray::fromBase64(SettingsSchema::Read(VideoSettings::VideoWindow).toLatin1()));
    SetAlwaysOnTop(SettingsSchema::Read(VideoSettings::VideoOnTop));
    // Changes that come while the window is hidden are passed over; showEvent calls AttachView and
    // catches up with them.
    const auto follow = [this] {
        if (isVisible())
            AttachView();
    };
    connect(&player_, &MediaPlayerControl::VideoChanged, this, follow);
    connect(&player_, &MediaPlayerControl::VideoProblemChanged, this, follow);
}

frmVideo::~frmVideo() = default;

void frmVideo::SetFileName(const QString& name) {
    const QString shown = Redaction::WithoutPasswords(name);
    const QUrl url(shown);
    // A web address gives the last part of its path and a file URL is turned into a path first. A
    // plain path such as /a/b.mp4 has no scheme, so QFileInfo takes it as it is and gives b.mp4.
    const QString file = url.isValid() && !url.scheme().isEmpty() && !url.isLocalFile()
                             ? url.fileName()
                             : QFileInfo(url.isLocalFile() ? url.toLocalFile() : shown).fileName();
    setWindowTitle(file.isEmpty() ? tr("Video - Auralis 2000")
                                  : tr("%1 - Video - Auralis 2000").arg(file));
}

void frmVideo::KeepClearOf(const QWidget& window) {
    keepClear_ = &window;
}

void frmVideo::showEvent(QShowEvent* event) {
    // Before the window system maps the window, so that it appears in its place.
    if (!placed_)
        PlaceBesideKeptClear();
    QWidget::showEvent(event);
    AttachView();
}

void frmVideo::PlaceBesideKeptClear() {
    const QScreen* screen = keepClear_ != nullptr ? keepClear_->screen() : nullptr;
    // placed_ stays false here, so the next show tries again.
    if (screen == nullptr || !keepClear_->isVisible())
        return;
    placed_ = true;
    // This window has no frame yet; the window manager gives it the main window's.
    const QRect outer = keepClear_->frameGeometry();
    const QRect inner = keepClear_->geometry();
    // The width of the frame on each side: an outer left edge at 100 and an inner one at 104 give
    // a left margin of 4.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QRect place = VideoPlace::Beside(screen->availableGeometry(), outer,
                                           QSize(DefaultWidth, DefaultHeight) + frameSize,
                                           QSize(SmallestWidth, SmallestHeight) + frameSize);
    // place includes the frame, but setGeometry takes the area inside it, so the margins come off
    // again.
    setGeometry(place.marginsRemoved(frame));
}

void frmVideo::hideEvent(QHideEvent* event) {
    // Only while shown is the picture decoded.
    DetachView();
    // Saved in full screen, the geometry would bring the window back that way next time.
    if (!isFullScreen())
        SettingsSchema::Batch()
            .Set(VideoSettings::VideoWindow, QString::fromLatin1(saveGeometry().toBase64()))
            .Save();
    QWidget::hideEvent(event);
}

void frmVideo::closeEvent(QCloseEvent* event) {
    // Leaving full screen before the window is hidden lets hideEvent save its normal place.
    if (isFullScreen())
        showNormal();
    QWidget::closeEvent(event);
    // The typist's close comes from the window system; the program's own (every window closed
    // as it quits) does not, and must not change whether the picture shows next time.
    if (event->spontaneous())
        Q_EMIT Closed();
}

void frmVideo::keyPressEvent(QKeyEvent* event) {
    const bool altEnter = event->modifiers() == Qt::AltModifier &&
                          (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
    if (altEnter)
        ToggleFullScreen();
    else if (event->key() == Qt::Key_Escape && isFullScreen())
        showNormal();
    else
        QWidget::keyPressEvent(event);
}

void frmVideo::mouseDoubleClickEvent(QMouseEvent* event) {
    ToggleFullScreen();
    event->accept();
}

void frmVideo::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* onTop = menu.addAction(tr("Always on &Top"));
    onTop->setObjectName(QStringLiteral("mnuVideoOnTop"));
    onTop->setCheckable(true);
    onTop->setChecked(windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QAction* fullScreen = menu.addAction(isFullScreen() ? tr("Leave &Full Screen\tEsc")
                                                        : tr("&Full Screen\tAlt+Enter"));
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == onTop) {
        SetAlwaysOnTop(onTop->isChecked());
        SettingsSchema::Batch().Set(VideoSettings::VideoOnTop, onTop->isChecked()).Save();
    } else if (chosen == fullScreen) {
        ToggleFullScreen();
    }
}

// May be called at any time while shown, and again for the same state. Each message is shown only
// with view_ null, so a view that exists is also the page in front.
void frmVideo::AttachView() {
    if (!player_.HasVideo()) {
        DetachView();
        ShowMessage(player_.FileName().isEmpty() ? tr("No file is loaded.")
                                                 : tr("This file has no picture."));
        return;
    }
    if (const QString problem = player_.VideoProblem(); !problem.isEmpty()) {
        // No picture will come: the view goes, and so does the engine's work on it.
        DetachView();
        ShowMessage(tr("The picture of this file cannot be shown: %1").arg(problem));
        return;
    }
    // The view is kept when a signal repeats or another file with a picture follows.
    if (view_ != nullptr)
        return;
    view_ = player_.CreateVideoView(this);
    // view_ stays null, so the next signal or show asks the player again.
    if (view_ == nullptr) {
        ShowMessage(tr("The player is not ready to show a picture."));
        return;
    }
    // These three settings leave the context menu, the keys and the double-click to this window's
    // own handlers instead of the view that covers it.
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    view_->setFocusPolicy(Qt::NoFocus);
    view_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout_->addWidget(view_);
    layout_->setCurrentWidget(view_);
}

void frmVideo::DetachView() {
    // Deleting a widget also takes it out of its layout, and deleting null does nothing, so this
    // can be called with no view attached.
    delete view_;
    view_ = nullptr;
}

void frmVideo::ShowMessage(const QString& text) {
    message_->setText(text);
    layout_->setCurrentWidget(message_);
}

void frmVideo::ToggleFullScreen() {
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void frmVideo::SetAlwaysOnTop(bool onTop) {
    // Told to the native window in place: QWidget::setWindowFlags would make it anew, and with
    // it the picture's surface, which the engine's renderer does not survive.
    const Qt::WindowFlags flags = windowFlags().setFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changes only the flags QWidget remembers, which the context menu reads for its check mark.
    // With no native window yet, as in the constructor, that is enough: the window is later made
    // with them.
    overrideWindowFlags(flags);
    if (QWindow* window = windowHandle())
        window->setFlags(flags);
}
