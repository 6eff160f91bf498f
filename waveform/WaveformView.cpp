/*
 * Draws the peaks twice, the whole file in a strip on top and one page of it below, and turns
 * clicks and drags into seeks. Both drawings are kept as pixmaps; a null pixmap means out of date,
 * and paintEvent makes it again. Shading, flags and the playhead are painted over them each time,
 * so moving the playhead does not draw the peaks anew. Signals from the source replace peaks_ and
 * the message, while the player's signals and a timer drive FollowPlayhead, which repaints two
 * narrow strips or turns the page.
 */
#include "WaveformView.h"

#include "Addresses.h"
#include "MediaPlayerControl.h"
#include "PeaksSource.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr int FollowMs = 100;
constexpr int OverviewHeightPercent = 25;
constexpr int GapPixels = 3;
constexpr double ZoomStep = 1.25;
// The wheel's turn per zoom step, in eighths of a degree: one notch of a common mouse wheel.
constexpr int WheelNotch = 120;
// The detail view pages when the playhead passes this share of its width.
constexpr double PageAt = 0.9;

} // namespace

WaveformView::WaveformView(MediaPlayerControl& player, PeaksSource& source, QWidget* parent)
    : QWidget(parent), player_(player), source_(source), follow_(new QTimer(this)) {
    setObjectName(QStringLiteral("WaveformView"));
    // Qt no longer clears the background, so paintEvent has to cover the whole widget, which its
    // first fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(tr("Click or drag to go there; the mouse wheel zooms"));
    follow_->setInterval(FollowMs);
    connect(follow_, &QTimer::timeout, this, &WaveformView::FollowPlayhead);
    connect(&player_, &MediaPlayerControl::PlayStateChanged, this, [this](qint32 state) {
        if (state == MediaPlayerControl::Playing)
            follow_->start();
        else
            follow_->stop();
        FollowPlayhead();
    });
    connect(&player_, &MediaPlayerControl::PositionChanged, this, &WaveformView::FollowPlayhead);
    // The overview is scaled to Length(), which follows the player's duration, so every column may
    // have moved.
    connect(&player_, &MediaPlayerControl::DurationChanged, this, [this] {
        overview_ = {};
        detail_ = {};
        update();
    });
    connect(&source, &PeaksSource::Progress, this, [this](double fraction) {
        SetMessage(tr("Reading the waveform... %1%").arg(std::lround(fraction * 100)));
    });
    connect(&source, &PeaksSource::Partial, this, [this](const WaveformPeaks& peaks) {
        peaks_ = peaks;
        // The text stays the same; the call is made because it drops both pixmaps and repaints,
        // which the new peaks need.
        SetMessage(message_);
    });
    connect(&source, &PeaksSource::Ready, this, [this](const WaveformPeaks& peaks) {
        peaks_ = peaks;
        SetMessage({});
    });
    connect(&source, &PeaksSource::Failed, this, [this](const QString& cause) {
        peaks_.reset();
        failed_ = true;
        SetMessage(tr("No waveform: %1").arg(cause));
    });
}

// Clears everything that belonged to the previous file before asking for the new one, so old peaks
// cannot appear under the new name.
void WaveformView::ShowFile(const QString& name) {
    peaks_.reset();
    overview_ = {};
    detail_ = {};
    pageStart_ = 0;
    failed_ = false;
    if (name.isEmpty() || Addresses::IsWebAddress(name)) {
        requested_.clear();
        // An empty request stops the work on the previous file, whose peaks would otherwise arrive
        // and be drawn here.
        source_.Request({});
        SetMessage(name.isEmpty() ? QString() : tr("No waveform for a stream"));
        return;
    }
    requested_ = Addresses::LocalFileOf(name);
    SetMessage(tr("Reading the waveform..."));
    source_.Request(requested_);
}

// Asks again for the file whose request failed. For a stream or no file requested_ is empty, and
// clearing failed_ keeps a second call from starting the work over.
void WaveformView::ReadAgainIfFailed() {
    if (!failed_ || requested_.isEmpty())
        return;
    failed_ = false;
    SetMessage(tr("Reading the waveform..."));
    source_.Request(requested_);
}

void WaveformView::SetShadedSpan(std::optional<std::pair<double, double>> span) {
    if (span == shaded_)
        return;
    shaded_ = span;
    update();
}

void WaveformView::SetFlags(const QList<double>& positions) {
    if (positions == flags_)
        return;
    flags_ = positions;
    update();
}

// Also serves as the way to redraw everything: both pixmaps are dropped even when the text is
// unchanged.
void WaveformView::SetMessage(const QString& text) {
    message_ = text;
    overview_ = {};
    detail_ = {};
    update();
}

QRect WaveformView::OverviewRect() const {
    return {0, 0, width(), height() * OverviewHeightPercent / 100};
}

QRect WaveformView::DetailRect() const {
    // QRect::bottom() is the last row inside, hence the 1. At a height of 100 the overview takes
    // rows 0 to 24, the gap 25 to 27, and the detail view starts at 28 and is 72 high.
    const int top = OverviewRect().bottom() + 1 + GapPixels;
    return {0, top, width(), height() - top};
}

// The length of the peaks stands in until the player knows a duration. 0 means that neither is
// known, and callers test for it before they divide by it.
double WaveformView::Length() const {
    if (player_.Duration() > 0)
        return player_.Duration();
    return peaks_ ? double(peaks_->Buckets()) * peaks_->SecondsPerBucket() : 0.0;
}

// During a drag the line follows the mouse, although the player has not moved yet.
double WaveformView::Playhead() const {
    return dragged_.value_or(player_.CurrentPosition());
}

double WaveformView::PageStart(double seconds) const {
    // Pages overlap by a tenth, so that the playhead never starts a page at its very edge.
    const double step = detailSeconds_ * PageAt;
    // With 10 seconds shown, the step is 9: second 20 lies on the page from 18 to 28, and the next
    // page begins once 27 is reached.
    return std::max(0.0, std::floor(seconds / step) * step);
}

// start falls on the first column and start + span on the last: 5 seconds of 10 in an area 101
// wide is column 50. span must not be 0. The result is not held to the area, so a time outside it
// gives a column outside it.
int WaveformView::ColumnOf(double seconds, double start, double span, const QRect& area) const {
    return area.left() + int(std::lround((seconds - start) / span * (area.width() - 1)));
}

// The gap between the views counts as detail. A point beyond either side is held to the edge, so a
// drag that leaves the widget still gives a valid time. The max avoids a division by zero when the
// area is one column wide.
double WaveformView::SecondsAt(const QPoint& point) const {
    const bool overview = point.y() <= OverviewRect().bottom();
    const QRect area = overview ? OverviewRect() : DetailRect();
    const double start = overview ? 0.0 : pageStart_;
    const double span = overview ? Length() : detailSeconds_;
    const double share = double(point.x() - area.left()) / std::max(1, area.width() - 1);
    return std::clamp(start + std::clamp(share, 0.0, 1.0) * span, 0.0, Length());
}

void WaveformView::FollowPlayhead() {
    const double seconds = Playhead();
    const double page = PageStart(seconds);
    // A new page changes the whole detail view, so everything is repainted and the strips below
    // are not needed.
    if (page != pageStart_) {
        pageStart_ = page;
        detail_ = {};
        update();
        return;
    }
    // Only the columns the playhead leaves and enters.
    const int overview = Length() > 0 ? ColumnOf(seconds, 0, Length(), OverviewRect()) : -1;
    const int detail = ColumnOf(seconds, pageStart_, detailSeconds_, DetailRect());
    // The stored columns are those paintEvent drew last, and only paintEvent changes them. A move
    // from 50 to 51 repaints columns 49 to 51, which erases the old line, and 50 to 52, which
    // draws the new one.
    if (overview != overviewColumn_) {
        update(QRect(overviewColumn_ - 1, OverviewRect().top(), 3, OverviewRect().height()));
        update(QRect(overview - 1, OverviewRect().top(), 3, OverviewRect().height()));
    }
    if (detail != detailColumn_) {
        update(QRect(detailColumn_ - 1, DetailRect().top(), 3, DetailRect().height()));
        update(QRect(detail - 1, DetailRect().top(), 3, DetailRect().height()));
    }
}

QPixmap WaveformView::Draw(const QRect& area, double start, double span) const {
    // Made in device pixels and then given the ratio, so the drawing stays sharp on a scaled
    // screen while the code below counts in logical pixels.
    QPixmap pixmap(area.size() * devicePixelRatioF());
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    pixmap.fill(palette().color(QPalette::Base));
    if (!peaks_ || span <= 0 || area.width() <= 0)
        return pixmap;
    QPainter painter(&pixmap);
    painter.setPen(palette().color(QPalette::Text));
    const double middle = area.height() / 2.0;
    // Half the height stands for 32768, the largest size a 16-bit sample can have, so the lowest
    // value just reaches the bottom edge.
    const double scale = middle / 32768.0;
    // Ten seconds of 10 ms buckets are 1000 buckets; over 500 columns that makes 2 each, and
    // column 3 covers buckets 6 and 7.
    const double bucketsPerColumn = span / peaks_->SecondsPerBucket() / area.width();
    const double firstBucket = start / peaks_->SecondsPerBucket();
    for (int x = 0; x < area.width(); ++x) {
        const auto from = qsizetype(firstBucket + x * bucketsPerColumn);
        // Zoomed in far enough, several columns share one bucket; from + 1 makes each of them show
        // it instead of nothing.
        const auto to = std::max(from + 1, qsizetype(firstBucket + (x + 1) * bucketsPerColumn));
        if (from >= peaks_->Buckets())
            break;
        // Starting from 0 ties each line to the middle, so silence still leaves a thin line there.
        qint16 low = 0;
        qint16 high = 0;
        for (qsizetype i = std::max<qsizetype>(0, from); i < std::min(to, peaks_->Buckets()); ++i) {
            low = std::min(low, peaks_->mins[std::size_t(i)]);
            high = std::max(high, peaks_->maxs[std::size_t(i)]);
        }
        painter.drawLine(QPointF(x + 0.5, middle - high * scale),
                         QPointF(x + 0.5, middle - low * scale));
    }
    return pixmap;
}

void WaveformView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // Before the first peaks, or after a failure, the message is all there is to show.
    if (!peaks_) {
        painter.fillRect(DetailRect(), palette().color(QPalette::Base));
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(DetailRect(), Qt::AlignCenter | Qt::TextWordWrap, message_);
        return;
    }
    if (overview_.isNull())
        overview_ = Draw(OverviewRect(), 0, Length());
    if (detail_.isNull())
        detail_ = Draw(DetailRect(), pageStart_, detailSeconds_);
    painter.drawPixmap(OverviewRect().topLeft(), overview_);
    painter.drawPixmap(DetailRect().topLeft(), detail_);
    // With no length known, ColumnOf would divide by zero for the overview. The detail view has a
    // span of its own and needs no such test.
    if (Length() > 0) {
        Shade(painter, OverviewRect(), 0, Length());
        MarkFlags(painter, OverviewRect(), 0, Length());
    }
    Shade(painter, DetailRect(), pageStart_, detailSeconds_);
    MarkFlags(painter, DetailRect(), pageStart_, detailSeconds_);

    const double seconds = Playhead();
    // Remembered for FollowPlayhead, which has to know where the lines on the screen are in order
    // to erase them; -1 stands for no line in the overview.
    overviewColumn_ = Length() > 0 ? ColumnOf(seconds, 0, Length(), OverviewRect()) : -1;
    detailColumn_ = ColumnOf(seconds, pageStart_, detailSeconds_, DetailRect());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    if (overviewColumn_ >= 0)
        painter.drawLine(overviewColumn_, OverviewRect().top(), overviewColumn_,
                         OverviewRect().bottom());
    painter.drawLine(detailColumn_, DetailRect().top(), detailColumn_, DetailRect().bottom());
    // Over peaks still coming in: the progress.
    if (!message_.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(DetailRect(), Qt::AlignTop | Qt::AlignHCenter | Qt::TextWordWrap,
                         message_);
    }
}

void WaveformView::Shade(QPainter& painter, const QRect& area, double start, double span) const {
    if (!shaded_)
        return;
    // The span is cut to the area. One that lies wholly before or after this page ends up with
    // right less than left and is not drawn.
    const int left = std::max(area.left(), ColumnOf(shaded_->first, start, span, area));
    const int right = std::min(area.right(), ColumnOf(shaded_->second, start, span, area));
    if (right < left)
        return;
    QColor shade = palette().color(QPalette::Highlight);
    shade.setAlpha(70);
    painter.fillRect(QRect(left, area.top(), right - left + 1, area.height()), shade);
}

void WaveformView::MarkFlags(QPainter& painter, const QRect& area, double start,
                             double span) const {
    // A small flag at the top: a pole and a pennant, in the link colour so it stands apart from
    // the playhead.
    const QColor colour = palette().color(QPalette::Link);
    // In an area 72 high the pennant is 9 pixels wide and high and the pole 18 long; in a very low
    // one the pennant keeps 3.
    const int size = std::max(3, area.height() / 8);
    for (const double position : flags_) {
        if (position < start || position > start + span)
            continue;
        const int column = ColumnOf(position, start, span, area);
        painter.setPen(QPen(colour, 1));
        painter.drawLine(column, area.top(), column, area.top() + 2 * size);
        painter.fillRect(QRect(column, area.top(), size, size), colour);
    }
}

void WaveformView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Both pixmaps were drawn for the old size. No update is needed here, since Qt repaints a
    // visible widget after a resize.
    overview_ = {};
    detail_ = {};
}

void WaveformView::mousePressEvent(QMouseEvent* event) {
    // Without peaks or a length there is nothing to aim at, so no drag begins. From here on, a set
    // dragged_ is what marks a drag in progress.
    if (event->button() != Qt::LeftButton || !peaks_ || Length() <= 0)
        return;
    dragged_ = SecondsAt(event->position().toPoint());
    update();
}

void WaveformView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragged_)
        return;
    // Only the line moves; the player is told once, on release, and does not seek at every step of
    // the mouse.
    dragged_ = SecondsAt(event->position().toPoint());
    update();
}

void WaveformView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragged_)
        return;
    const double target = SecondsAt(event->position().toPoint());
    // Ends the drag before the player is told, so that a PositionChanged sent during the call
    // makes FollowPlayhead read the player's position and not the dragged one.
    dragged_.reset();
    player_.SetCurrentPosition(target);
    FollowPlayhead();
    update();
}

void WaveformView::wheelEvent(QWheelEvent* event) {
    // A touchpad or a high-resolution wheel sends a notch (120) in many small parts.
    wheelDelta_ += event->angleDelta().y();
    // Whole notches only, and the rest is kept for the next event: parts of 50, 50 and 50 add up
    // to 150, which makes one step and leaves 30. Turning back works the same way, as the division
    // rounds toward zero.
    const int steps = wheelDelta_ / WheelNotch;
    if (steps == 0)
        return;
    wheelDelta_ -= steps * WheelNotch;
    // Turning the wheel up shows less time: one step makes 10 seconds into 8, one step down makes
    // it 12.5.
    detailSeconds_ =
        std::clamp(detailSeconds_ * std::pow(ZoomStep, -steps), MinDetailSeconds, MaxDetailSeconds);
    // The length of a page depends on detailSeconds_, so the old start no longer fits; the new
    // page is the one that holds the playhead.
    pageStart_ = PageStart(Playhead());
    detail_ = {};
    update();
}
