#pragma once

#include "WaveformPeaks.h"

#include <QList>
#include <QPixmap>
#include <QWidget>
#include <optional>
#include <utility>

class MediaPlayerControl;
class PeaksSource;
class QPainter;
class QTimer;

// The waveform under the main window's controls: a thin overview of the whole file with the
// playhead, and below it a detail view of a few seconds (10 at first; the mouse wheel zooms from
// 2 to 60) that pages along with the playhead. A click or drag in either seeks the player when
// the button is let go, as the player's position bar does. Without peaks it says why, quietly.
//
// Drawing is cheap while playing: the playhead is looked at ten times a second and only the
// columns it leaves and enters are repainted; the detail view is drawn again only when it pages.
// Lives on the GUI thread.
class WaveformView : public QWidget {
    Q_OBJECT

public:
    // Detail spans, in seconds.
    static constexpr double MinDetailSeconds = 2;
    static constexpr double MaxDetailSeconds = 60;
    static constexpr double DefaultDetailSeconds = 10;

    // player and source must outlive the view.
    WaveformView(MediaPlayerControl& player, PeaksSource& source, QWidget* parent = nullptr);

    // Shows the waveform of the name the player was given: a local file's is requested (any
    // earlier request dropped); a web address, played as a stream, gets none. Empty: nothing.
    void ShowFile(const QString& name);

    // The peaks are wanted by others (the phrases): after a failed read the file is read again;
    // a read under way or done is left as it is.
    void ReadAgainIfFailed();

    // A stretch shaded over both views (the loop that plays), start to end in seconds; nothing:
    // none.
    void SetShadedSpan(std::optional<std::pair<double, double>> span);
    std::optional<std::pair<double, double>> ShadedSpan() const { return shaded_; }
    // The typist's flags, positions in seconds: a mark at each in both views.
    void SetFlags(const QList<double>& positions);
    const QList<double>& Flags() const { return flags_; }

    double DetailSeconds() const { return detailSeconds_; }
    // What stands in the view instead of a waveform; empty while one is shown.
    QString Message() const { return message_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QRect OverviewRect() const;
    QRect DetailRect() const;
    double Length() const;
    double Playhead() const;
    // Seconds at the start of the detail view's page for the position.
    double PageStart(double seconds) const;
    double SecondsAt(const QPoint& point) const;
    int ColumnOf(double seconds, double start, double span, const QRect& area) const;
    void FollowPlayhead();
    void SetMessage(const QString& text);
    QPixmap Draw(const QRect& area, double start, double span) const;
    void Shade(QPainter& painter, const QRect& area, double start, double span) const;
    void MarkFlags(QPainter& painter, const QRect& area, double start, double span) const;

    MediaPlayerControl& player_;
    PeaksSource& source_;
    std::optional<WaveformPeaks> peaks_;
    QString message_;
    // The local file whose peaks were asked for last, and whether that read failed.
    QString requested_;
    bool failed_ = false;
    std::optional<std::pair<double, double>> shaded_;
    QList<double> flags_;
    double detailSeconds_ = DefaultDetailSeconds;
    double pageStart_ = 0;
    // The wheel's turn not yet used for a zoom step, less than a notch either way.
    int wheelDelta_ = 0;
    // Where the mouse is dragging the playhead to, while a button is held.
    std::optional<double> dragged_;
    // The playhead's columns as last painted, to repaint only those.
    int overviewColumn_ = -1;
    int detailColumn_ = -1;
    QPixmap overview_;
    QPixmap detail_;
    QTimer* follow_;
};
