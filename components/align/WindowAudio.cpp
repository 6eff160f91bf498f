/*
 * Cuts a stretch out of an audio file and converts it to the recogniser's format. Read turns the
 * seconds into frames of the file's own rate, seeks there, and then runs each block through
 * averaging, resampling and AppendSamples. One resampler serves the whole stretch, as it carries
 * its state from block to block and has to be drained at the end. A failure at any step sets error
 * and returns an empty window, so samples already converted are never passed on as a short
 * stretch.
 */
#include "WindowAudio.h"

#include "FileNames.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <samplerate.h>
#include <sndfile.h>
#include <unistd.h>

namespace WindowAudio {
namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("align", text);
}

struct SndfileClose {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
struct ResamplerDelete {
    void operator()(SRC_STATE* state) const { src_delete(state); }
};

constexpr sf_count_t BlockFrames = 16384;

// "Cannot read NAME: REASON." from a library's reason, which may end in a full stop of its own.
QString CannotRead(const QString& fileName, QString reason) {
    reason = reason.trimmed();
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    // Both values go in with one call of arg: set one after the other, a "%2" within the file name
    // would be taken for a placeholder.
    return Tr("Cannot read %1: %2.").arg(fileName, reason);
}

void AppendSamples(std::vector<std::int16_t>& samples, const std::vector<float>& mono, long count) {
    const std::size_t first = samples.size();
    samples.resize(first + std::size_t(count));
    src_float_to_short_array(mono.data(), samples.data() + first, int(count));
}

} // namespace

Window Read(const QString& fileName, double start, double end, QString& error) {
    const QByteArray name = FileNames::Encode(fileName);
    // libsndfile's own words for a missing file are "System error : ...".
    if (::access(name.constData(), R_OK) != 0) {
        error = CannotRead(fileName, qt_error_string(errno));
        return {};
    }
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, SndfileClose> file(sf_open(name.constData(), SFM_READ, &info));
    if (!file || info.channels <= 0 || info.samplerate <= 0 || info.frames <= 0) {
        // Without a handle, sf_strerror(nullptr) tells why the opening failed; with one, the file
        // did open but its header gives nothing to read.
        error = CannotRead(fileName, file ? Tr("it holds no audio")
                                          : QString::fromUtf8(sf_strerror(nullptr)));
        return {};
    }
    // Rounded outwards, down here and up for last, so the window is not shorter than asked. At
    // 11025 Hz, 0.5 to 1.25 seconds is 5512.5 to 13781.25, so frames 5512 to 13782; window.start
    // is then computed back from frame 5512, as later times are counted from the sample really
    // read first.
    const auto first = std::clamp(sf_count_t(std::floor(std::max(start, 0.0) * info.samplerate)),
                                  sf_count_t(0), info.frames);
    const auto last = std::clamp(sf_count_t(std::ceil(end * info.samplerate)), first, info.frames);
    Window window;
    window.start = double(first) / info.samplerate;
    if (first == last)
        return window;
    if (sf_seek(file.get(), first, SEEK_SET) != first) {
        error = CannotRead(fileName, QString::fromUtf8(sf_strerror(file.get())));
        return {};
    }
    int status = 0;
    const std::unique_ptr<SRC_STATE, ResamplerDelete> resampler(
        src_new(SRC_SINC_FASTEST, 1, &status));
    if (!resampler) {
        error = CannotRead(fileName, QString::fromUtf8(src_strerror(status)));
        return {};
    }
    const double ratio = double(SampleRate) / info.samplerate;
    window.samples.reserve(std::size_t(double(last - first) * ratio) + 1);
    std::vector<float> interleaved(std::size_t(BlockFrames * info.channels));
    std::vector<float> mono(BlockFrames);
    // Room for one block's output and some to spare: at 44100 Hz, 16384 frames become 5944.3, so
    // 5945 + 64 = 6009. Output that does not fit is fetched by another pass of the inner loop.
    std::vector<float> resampled(std::size_t(std::ceil(BlockFrames * ratio)) + 64);
    for (sf_count_t done = first;;) {
        const sf_count_t wanted = std::min(BlockFrames, last - done);
        const sf_count_t got =
            wanted > 0 ? sf_readf_float(file.get(), interleaved.data(), wanted) : 0;
        // A short read is either the end of the file or a failure, and only sf_error tells them
        // apart.
        if (got < wanted && sf_error(file.get()) != SF_ERR_NO_ERROR) {
            error = CannotRead(fileName, QString::fromUtf8(sf_strerror(file.get())));
            return {};
        }
        for (sf_count_t i = 0; i < got; ++i) {
            float sum = 0;
            for (int c = 0; c < info.channels; ++c)
                sum += interleaved[std::size_t(i * info.channels + c)];
            mono[std::size_t(i)] = sum / float(info.channels);
        }
        done += got;
        // A file shorter than its header says ends here, as when it is complete.
        const bool ending = got == 0;
        SRC_DATA data{};
        data.data_in = mono.data();
        data.input_frames = long(got);
        data.data_out = resampled.data();
        data.output_frames = long(resampled.size());
        data.src_ratio = ratio;
        data.end_of_input = ending ? 1 : 0;
        // One call may leave input unused or output waiting. A block repeats until its input is
        // used up; the last round has no input and repeats until nothing more comes out, without
        // which the end of the stretch would be lost inside the resampler.
        do {
            if ((status = src_process(resampler.get(), &data)) != 0) {
                error = CannotRead(fileName, QString::fromUtf8(src_strerror(status)));
                return {};
            }
            AppendSamples(window.samples, resampled, data.output_frames_gen);
            data.data_in += data.input_frames_used;
            data.input_frames -= data.input_frames_used;
        } while (data.input_frames > 0 || (ending && data.output_frames_gen > 0));
        if (ending)
            break;
    }
    return window;
}

} // namespace WindowAudio
