#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Where the program asks where a typed sentence is spoken in a dictation, as the program sees it:
// one request at a time, answered later. The real source (AlignProcess) runs auralis-align; tests
// of the program use a fake. Lives on the GUI thread; every signal is sent from the event loop,
// never from within Find, and exactly one of them answers each request that is not dropped.
class AlignSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts looking for sentence (as typed: any characters) in the local file fileName between
    // windowStart and windowEnd seconds (an end past the file's end: up to its end), near the
    // position near first (the answer comes sooner when it is spoken there), dropping any earlier
    // request: it sends nothing more. Returns at once.
    virtual void Find(const QString& fileName, double windowStart, double windowEnd, double near,
                      const QString& sentence) = 0;
    // Drops the request under way, if any: it sends nothing more.
    virtual void Stop() = 0;

Q_SIGNALS:
    // The sentence starts start seconds into the file; score from the weakest match accepted
    // to 1. skipped: the sentence's words left out because the recogniser does not know them
    // (lower case, in order).
    void Found(double start, double score, const QStringList& skipped);
    // Why the sentence was not placed, as a sentence for the typist.
    void Refused(const QString& reason);
};
