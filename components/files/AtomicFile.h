#pragma once

#include <QByteArray>
#include <QString>

// A file written whole or not at all: the bytes go to a new file beside the destination, which
// replaces the destination only on Commit(), after it is on disk. A destination that exists must
// be a regular file (also through symbolic links, whose target is then written), so that a
// device, FIFO or socket is never replaced by a regular file. Errors name the system's cause
// ("No space left on device"). Not copyable; one thread at a time.
class AtomicFile {
public:
    AtomicFile() = default;
    // Discards the new file unless committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the new file for destination (a name as FileNames decodes it). False with
    // ErrorString() set when the destination is not a regular file or the folder refuses.
    bool Open(const QString& destination);
    // Appends the bytes; false with ErrorString() set on the first failure (later calls fail).
    bool Write(const char* data, qint64 size);
    bool Write(const QByteArray& data) { return Write(data.constData(), data.size()); }
    // Flushes to disk and renames over the destination; false with ErrorString() set, and nothing
    // left behind, when that fails.
    bool Commit();
    // Discards what was written; the destination stays as it was.
    void Discard();

    // Bytes written so far.
    qint64 Size() const { return size_; }
    QString ErrorString() const { return error_; }

private:
    bool Fail(int error);

    int descriptor_ = -1;
    QByteArray target_;
    QByteArray temporary_;
    qint64 size_ = 0;
    QString error_;
};
