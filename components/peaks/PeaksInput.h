#pragma once

#include "ReadableFile.h"

#include <QFile>
#include <QString>
#include <QtGlobal>
#include <optional>

struct AVCodecParameters;
struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct AVRational;

namespace Peaks {

// The best audio stream of one local file, read packet by packet through FFmpeg's demuxers.
// The file is read through a descriptor of our own: the name is never taken as an FFmpeg
// address, and the kind of file is checked on that descriptor before a byte is read, so a FIFO
// or a device is refused instead of blocking. Every stream but the audio one is discarded.
// One thread at a time. Errors are returned as texts giving the cause, for the caller to put
// after the file's name.
class PeaksInput {
public:
    PeaksInput() = default;
    PeaksInput(const PeaksInput&) = delete;
    PeaksInput& operator=(const PeaksInput&) = delete;
    ~PeaksInput();

    // Opens fileName and selects its audio stream. Returns an empty text or the cause.
    QString Open(const QString& fileName);

    // Valid after a successful Open, for as long as this object lives.
    const AVCodecParameters& Parameters() const;
    AVRational TimeBase() const;
    // The audio stream's length in seconds as the container tells it (nothing is decoded), or
    // the whole file's when the stream tells none; nothing when neither does.
    std::optional<double> Duration() const;

    // Replaces packet with the next packet of the audio stream and returns true. Returns false
    // at the end of the data (error stays empty) or on a read failure (error gives the cause).
    bool Read(AVPacket& packet, QString& error);

    // The share of the file's bytes handed to the demuxer so far, 0 to 1.
    double FractionRead() const;

    // Empty while the file has kept the size and modification time it had when opened; else the
    // cause. A file deleted meanwhile stays readable through the descriptor and counts as kept.
    QString CheckUnchanged() const;

private:
    static int ReadBytes(void* opaque, uint8_t* buffer, int size);
    static int64_t SeekBytes(void* opaque, int64_t offset, int whence);
    // Owns the descriptor that m_descriptor repeats for the read and seek callbacks.
    QFile m_file;
    int m_descriptor = -1;
    ReadableFile::Stamp m_stamp;
    qint64 m_position = 0;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    int m_stream = -1;
};

} // namespace Peaks
