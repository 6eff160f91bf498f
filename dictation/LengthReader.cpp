#include "LengthReader.h"

#include "SndfileDecoder.h"
#include "VVTools.h"

#include <QtConcurrent>

namespace {

// Dialogic ADPCM as the player's VOX files hold it: two 4-bit samples a byte, 8000 a second.
constexpr double VoxSamplesPerByte = 2;
constexpr double VoxSampleRate = 8000;

} // namespace

LengthReader::LengthReader(QObject* parent) : QObject(parent) {
    // Headers are small: the disk, not the cores, sets the pace; the other core is left to the
    // window and the player.
    pool_.setMaxThreadCount(1);
}

LengthReader::~LengthReader() {
    pool_.clear();
    pool_.waitForDone();
}

std::optional<double> LengthReader::LengthOf(const QString& path, qint64 size) {
    if (VVTools::HasVoxEnding(path))
        return double(size) * VoxSamplesPerByte / VoxSampleRate;
    return Peaks::DurationWithSndfile(path);
}

QString LengthReader::Id(const FileKey& key) {
    return key.path + QLatin1Char('\n') + QString::number(key.size) + QLatin1Char('\n') +
           QString::number(key.modifiedMs);
}

void LengthReader::Request(const FileKey& key) {
    const QString id = Id(key);
    if (lengths_.contains(id) || pending_.contains(id))
        return;
    pending_.insert(id);
    (void)QtConcurrent::run(&pool_, [this, key, id] {
        const std::optional<double> seconds = LengthOf(key.path, key.size);
        QMetaObject::invokeMethod(
            this,
            [this, key, id, seconds] {
                pending_.remove(id);
                lengths_.insert(id, seconds);
                Q_EMIT Known(key, seconds);
            },
            Qt::QueuedConnection);
    });
}
