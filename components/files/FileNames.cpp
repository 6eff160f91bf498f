#include "FileNames.h"

#include <QFile>
#include <QFileInfo>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace FileNames {
namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool IsContinuation(uchar byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at bytes[at], 0 when there is none (overlong forms,
// surrogates and values past U+10FFFF are not valid).
int ValidSequenceLength(const QByteArray& bytes, qsizetype at) {
    const auto byte = [&bytes](qsizetype i) { return static_cast<uchar>(bytes.at(i)); };
    const uchar lead = byte(at);
    if (lead < 0x80)
        return 1;
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > bytes.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if (!IsContinuation(byte(at + i)))
            return 0;
    return length;
}

bool Exists(const QByteArray& path) {
    struct stat status {};
    return lstat(path.constData(), &status) == 0;
}

} // namespace

QString Decode(const QByteArray& bytes) {
    QString name;
    name.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const int length = ValidSequenceLength(bytes, at);
        if (length == 0) {
            name += QChar(static_cast<char16_t>(EscapeBase | static_cast<uchar>(bytes.at(at))));
            ++at;
        } else {
            name += QString::fromUtf8(bytes.constData() + at, length);
            at += length;
        }
    }
    return name;
}

QByteArray Encode(const QString& name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        bytes += name.mid(runStart, end - runStart).toUtf8();
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name.at(i).unicode();
        const bool escaped = unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF &&
                             (i == 0 || !name.at(i - 1).isHighSurrogate());
        if (escaped) {
            flushRun(i);
            bytes += static_cast<char>(unit & 0xFF);
            runStart = i + 1;
        }
    }
    flushRun(name.size());
    return bytes;
}

QString Recover(const QString& name) {
    if (Exists(Encode(name)))
        return name;
    const QFileInfo info(name);
    const QString folder = info.path();
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(Encode(folder).constData()),
                                                      &closedir);
    if (!listing)
        return name;
    QString found;
    while (const dirent* entry = readdir(listing.get())) {
        const QByteArray entryName(entry->d_name);
        if (QFile::decodeName(entryName) != info.fileName())
            continue;
        if (!found.isEmpty())
            return name;
        found = folder + QLatin1Char('/') + Decode(entryName);
    }
    return found.isEmpty() ? name : found;
}

} // namespace FileNames
