// The player's own display: the position bar that seeks, the buttons, elapsed and total time and
// the status line, kept in step with the engine's cached state.
#include "MediaPlayer.h"
#include "ClockText.h"

#include "Redaction.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// User actions go from the buttons and the bar to Play, Pause, Stop and SetCurrentPosition, while
// UpdateDisplay copies the cached state back into the widgets. The bar counts whole milliseconds,
// the player seconds; Milliseconds and SeekFromBar convert between them. Status texts go through
// SetStatus, which keeps the full text and leaves the shortening to UpdateStatusLine. BuildDisplay
// must run before any of these, since they use its widgets unchecked.
int Milliseconds(double seconds) {
    // Clamped before the conversion, because a number beyond int's range could not be converted;
    // 12.3456 s becomes 12346.
    return static_cast<int>(std::lround(
        std::clamp(seconds * 1000, 0.0, static_cast<double>(std::numeric_limits<int>::max()))));
}

enum class Glyph { Play, Pause, Stop };

// Drawn here rather than taken from the style: the style's media icons make Qt search the icon
// theme and load every image-format plugin while the window is being built.
QIcon TransportIcon(Glyph glyph, const QToolButton* button) {
    const QSize size = button->iconSize();
    const qreal ratio = button->devicePixelRatioF();
    // The pixmap is sized in device pixels, 24 by 24 for a 16 by 16 icon at ratio 1.5. Setting the
    // ratio before the painter starts lets all drawing below use the icon's logical size.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(button->palette().color(QPalette::Active, QPalette::ButtonText));
    const qreal side = std::min(size.width(), size.height()) * 0.6;
    // Centred: a 16 by 16 icon gives a side of 9.6 and a margin of 3.2 all round.
    const QRectF box(QPointF(size.width() - side, size.height() - side) / 2, QSizeF(side, side));
    switch (glyph) {
    case Glyph::Play: {
        QPainterPath triangle(box.topLeft());
        triangle.lineTo(box.right(), box.center().y());
        triangle.lineTo(box.bottomLeft());
        painter.drawPath(triangle);
        break;
    }
    case Glyph::Pause:
        // Two bars of 35% each leave a gap of 30% between them.
        painter.drawRect(QRectF(box.topLeft(), QSizeF(side * 0.35, side)));
        painter.drawRect(QRectF(box.right() - side * 0.35, box.top(), side * 0.35, side));
        break;
    case Glyph::Stop:
        painter.drawRect(box);
        break;
    }
    return QIcon(pixmap);
}

} // namespace

void MediaPlayer::BuildDisplay() {
    sldPosition = new QSlider(Qt::Horizontal, this);
    sldPosition->setObjectName(QStringLiteral("sldPosition"));
    sldPosition->setToolTip(tr("Position"));
    lblElapsed = new QLabel(this);
    lblElapsed->setObjectName(QStringLiteral("lblElapsed"));
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    btnPlayPause = new QToolButton(this);
    btnPlayPause->setObjectName(QStringLiteral("btnPlayPause"));
    btnStop = new QToolButton(this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setIcon(TransportIcon(Glyph::Stop, btnStop));
    btnStop->setToolTip(tr("Stop"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // The status line is one line that never widens the player; long texts are elided.
    lblStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    connect(btnPlayPause, &QToolButton::clicked, this, [this] {
        if (PlayState() == Playing)
            Pause();
        else
            Play();
    });
    connect(btnStop, &QToolButton::clicked, this, &MediaPlayer::Stop);
    connect(sldPosition, &QSlider::sliderReleased, this, &MediaPlayer::SeekFromBar);
    // Covers clicks on the groove, keys and the wheel. Unlike valueChanged, this signal is not
    // sent by the setValue call in UpdateDisplay, so refreshing the bar never seeks.
    connect(sldPosition, &QSlider::actionTriggered, this, [this](int action) {
        // A drag seeks once, when the bar is let go.
        if (action != QAbstractSlider::SliderMove || !sldPosition->isSliderDown())
            SeekFromBar();
    });

    auto* barRow = new QHBoxLayout;
    barRow->addWidget(lblElapsed);
    barRow->addWidget(sldPosition, 1);
    barRow->addWidget(lblTotal);
    auto* controlRow = new QHBoxLayout;
    controlRow->addWidget(btnPlayPause);
    controlRow->addWidget(btnStop);
    controlRow->addWidget(lblStatus, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(barRow);
    layout->addLayout(controlRow);
}

void MediaPlayer::UpdateDisplay() {
    const bool open = IsOpen();
    const bool playing = PlayState() == Playing;
    // Enabled while opening too, since Play() is then remembered until the file has loaded.
    btnPlayPause->setEnabled(open || m_openState == Opening);
    const QString action = playing ? tr("Pause") : tr("Play");
    // The tooltip doubles as the record of which icon is shown, so the icon is redrawn only on a
    // change. It starts empty, so the first update sets both.
    if (btnPlayPause->toolTip() != action) {
        btnPlayPause->setToolTip(action);
        btnPlayPause->setIcon(TransportIcon(playing ? Glyph::Pause : Glyph::Play, btnPlayPause));
    }
    btnStop->setEnabled(open);
    sldPosition->setEnabled(open && m_duration > 0);
    // While the user holds the handle, range and value stay untouched, or each update would pull
    // it away. The range is set first because setValue clamps to it.
    if (!sldPosition->isSliderDown()) {
        sldPosition->setRange(0, Milliseconds(m_duration));
        sldPosition->setValue(Milliseconds(m_position));
    }
    // A page step is a tenth of the length, 9050 for 90.5 s; the minimum of 1 serves lengths under
    // 10 ms.
    sldPosition->setPageStep(std::max(1, sldPosition->maximum() / 10));
    lblElapsed->setText(ClockText::Of(m_position));
    lblTotal->setText(ClockText::Of(m_duration));
}

void MediaPlayer::SeekFromBar() {
    // Reads sliderPosition rather than value, because actionTriggered is sent before the value has
    // taken over the new position.
    SetCurrentPosition(sldPosition->sliderPosition() / 1000.0);
}

void MediaPlayer::SetStatus(const QString& text) {
    // Filtered before it is kept, so the tooltip, the line and StatusText() all carry the same
    // filtered text.
    m_status = Redaction::WithoutPasswords(text);
    lblStatus->setToolTip(m_status);
    UpdateStatusLine();
}

QString MediaPlayer::StatusText() const {
    return m_status;
}

// Shortens from m_status, not from the label's own text, so a wider label regains what was cut.
// The result depends on text and width, so a change of either needs this call.
void MediaPlayer::UpdateStatusLine() {
    lblStatus->setText(
        lblStatus->fontMetrics().elidedText(m_status, Qt::ElideRight, lblStatus->width()));
}

QSize MediaPlayer::sizeHint() const {
    return {374, 97};
}

void MediaPlayer::resizeEvent(QResizeEvent* event) {
    MediaPlayerControl::resizeEvent(event);
    UpdateStatusLine();
}
