#pragma once

#include <QByteArray>
#include <QtEndian>

// The 44-byte header of a 16-bit mono PCM WAVE file whose header announces dataBytes of samples
// (the file may hold fewer, to make a truncated one). For fixtures the tests and benchmarks write.
inline QByteArray PcmWaveHeader(quint32 dataBytes, quint32 sampleRate = 8000) {
    QByteArray header;
    const auto put32 = [&header](quint32 value) {
        const quint32 little = qToLittleEndian(value);
        header.append(reinterpret_cast<const char*>(&little), 4);
    };
    const auto put16 = [&header](quint16 value) {
        const quint16 little = qToLittleEndian(value);
        header.append(reinterpret_cast<const char*>(&little), 2);
    };
    header.append("RIFF", 4);
    put32(36 + dataBytes);
    header.append("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(1);
    put32(sampleRate);
    put32(sampleRate * 2);
    put16(2);
    put16(16);
    header.append("data", 4);
    put32(dataBytes);
    return header;
}
