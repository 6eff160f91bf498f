#pragma once

#include "WaveformPeaks.h"

#include <QObject>
#include <QString>

// Where the waveform view gets its peaks, as the view sees it: one request at a time, answered
// later. The real source (PeaksProcess) runs auralis-peaks; tests use a fake. Lives on the GUI
// thread; every signal is sent from the event loop, never from within Request.
class PeaksSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts getting the peaks of a local file, dropping any earlier request (it sends nothing
    // more). An empty name only drops.
    virtual void Request(const QString& fileName) = 0;

Q_SIGNALS:
    // The share of the file read so far, 0 to 1.
    void Progress(double fraction);
    // The peaks known so far, before Ready: buckets not read yet read as 0. Sent again as more
    // are known, about every tenth of a second; some files give none before Ready.
    void Partial(const WaveformPeaks& peaks);
    void Ready(const WaveformPeaks& peaks);
    // Why there is no waveform ("the file is empty", "the program auralis-peaks is missing").
    void Failed(const QString& cause);
};
