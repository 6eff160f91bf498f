#include "SentenceAligner.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <pocketsphinx.h>
#include <sphinxbase/err.h>
#include <sphinxbase/fe.h>
#include <sphinxbase/feat.h>
#include <sphinxbase/fsg_model.h>
#include <type_traits>

// Features keeps the front end's values as they are.
static_assert(std::is_same_v<mfcc_t, float>);

namespace {

// The phones of the model's dictionary: each becomes a word of its own ("+AA"), which no word of
// a sentence can be (SentenceWords keeps no '+'), for the loop around the sentence.
constexpr const char* Phones[] = {"AA", "AE", "AH", "AO", "AW", "AY", "B",  "CH", "D",  "DH",
                                  "EH", "ER", "EY", "F",  "G",  "HH", "IH", "IY", "JH", "K",
                                  "L",  "M",  "N",  "NG", "OW", "OY", "P",  "R",  "S",  "SH",
                                  "T",  "TH", "UH", "UW", "V",  "W",  "Y",  "Z",  "ZH"};
constexpr char PhonePrefix = '+';
// Each phone of the loop costs this much; between 0.01 and 1 the sentences of the tests land in
// the same places (measured), so the loop's cost is not critical.
constexpr double PhoneProbability = 0.1;
constexpr char SearchName[] = "sentence";
constexpr int FrameStep = 2;
// A mean acoustic score per frame of 0 scores 1; one of -ScoreSpan or worse scores 0. Spoken
// sentences of the test recordings measure -12 to -26, sentences not spoken there -40 and worse.
constexpr double ScoreSpan = 50;

QByteArray PhoneWord(const char* phone) {
    return PhonePrefix + QByteArray(phone);
}

// Silence of digital zeros has no spectrum to speak of; a little noise keeps it from matching
// words. Seeded, so that the same request gives the same answer.
cmd_ln_t* Configuration(const QByteArray& model, const QByteArray& dictionary) {
    return cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", model.constData(), "-dict",
                       dictionary.constData(), "-dither", "yes", "-seed", "1",
                       // Times count from the first sample, pauses included.
                       "-remove_silence", "no",
                       // Wide enough that a spoken sentence stays in the search beside the loop.
                       "-beam", "1e-60", "-pbeam", "1e-60", "-wbeam", "1e-40",
                       // Every second frame scored: about a third faster, the test recordings'
                       // starts still within 0.5 s.
                       "-ds", QByteArray::number(FrameStep).constData(), nullptr);
}

} // namespace

void SentenceAligner::DecoderFree::operator()(ps_decoder_s* decoder) const {
    ps_free(decoder);
}

SentenceAligner::SentenceAligner(const QString& modelFolder) {
    err_set_logfp(nullptr);
    const QByteArray model = QFile::encodeName(modelFolder + QStringLiteral("/en-us"));
    const QByteArray dictionary =
        QFile::encodeName(modelFolder + QStringLiteral("/cmudict-en-us.dict"));
    if (!QFile::exists(QFile::decodeName(model) + QStringLiteral("/mdef")) ||
        !QFile::exists(QFile::decodeName(dictionary)))
        return;
    cmd_ln_t* configuration = Configuration(model, dictionary);
    if (configuration == nullptr)
        return;
    decoder_.reset(ps_init(configuration));
    cmd_ln_free_r(configuration);
    if (!decoder_)
        return;
    for (const char* phone : Phones)
        ps_add_word(decoder_.get(), PhoneWord(phone).constData(), phone, FALSE);
    // The model asks for the mean taken out over each utterance; Hear takes it out over the
    // whole stretch instead, before the parts are searched.
    ps_get_feat(decoder_.get())->cmn = CMN_NONE;
}

SentenceAligner::~SentenceAligner() = default;

bool SentenceAligner::Knows(const QString& word) const {
    char* pronunciation = ps_lookup_word(decoder_.get(), word.toUtf8().constData());
    ckd_free(pronunciation);
    return pronunciation != nullptr;
}

SentenceAligner::Features SentenceAligner::Hear(const std::vector<std::int16_t>& samples) {
    fe_t* frontEnd = ps_get_fe(decoder_.get());
    Features features;
    features.coefficients = fe_get_output_size(frontEnd);
    const int16* input = samples.data();
    std::size_t remaining = samples.size();
    int32 frames = 0;
    if (fe_start_utt(frontEnd) != 0 ||
        fe_process_frames(frontEnd, nullptr, &remaining, nullptr, &frames, nullptr) < 0)
        return {};
    // One frame more for what the end of the utterance flushes.
    features.values.resize(std::size_t(frames + 1) * std::size_t(features.coefficients));
    std::vector<mfcc_t*> rows(std::size_t(frames + 1));
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = features.values.data() + i * std::size_t(features.coefficients);
    int32 made = frames;
    int32 flushed = 0;
    if (fe_process_frames(frontEnd, &input, &remaining, rows.data(), &made, nullptr) < 0 ||
        fe_end_utt(frontEnd, rows[std::size_t(made)], &flushed) < 0)
        return {};
    features.values.resize(std::size_t(made + flushed) * std::size_t(features.coefficients));
    // As the recogniser's own batch normalisation does: the mean of the frames with energy (the
    // first coefficient not below 0), taken out of every frame.
    const int count = features.frames();
    const auto value = [&features](int frame, int c) -> float& {
        return features.values[std::size_t(frame * features.coefficients + c)];
    };
    std::vector<double> sums(std::size_t(features.coefficients));
    int voiced = 0;
    for (int f = 0; f < count; ++f) {
        if (value(f, 0) < 0)
            continue;
        ++voiced;
        for (int c = 0; c < features.coefficients; ++c)
            sums[std::size_t(c)] += double(value(f, c));
    }
    for (int c = 0; c < features.coefficients && voiced > 0; ++c) {
        const auto mean = float(sums[std::size_t(c)] / voiced);
        for (int f = 0; f < count; ++f)
            value(f, c) -= mean;
    }
    return features;
}

std::optional<SentenceAligner::Placement>
SentenceAligner::Place(const Features& features, int first, int last, const QStringList& words) {
    const int count = int(words.size());
    first = std::clamp(first - first % FrameStep, 0, features.frames());
    last = std::clamp(last, first, features.frames());
    if (count == 0 || first == last)
        return std::nullopt;
    std::vector<mfcc_t> values(
        features.values.begin() + std::ptrdiff_t(first) * features.coefficients,
        features.values.begin() + std::ptrdiff_t(last) * features.coefficients);
    std::vector<mfcc_t*> rows(std::size_t(last - first));
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = values.data() + i * std::size_t(features.coefficients);
    // States: 0 before the sentence, i after its i-th word; the loop at 0 and at count.
    fsg_model_t* grammar =
        fsg_model_init(SearchName, ps_get_logmath(decoder_.get()), 1.0, count + 1);
    grammar->start_state = 0;
    grammar->final_state = count;
    const int phoneCost = logmath_log(ps_get_logmath(decoder_.get()), PhoneProbability);
    for (const char* phone : Phones) {
        const int id = fsg_model_word_add(grammar, PhoneWord(phone).constData());
        fsg_model_trans_add(grammar, 0, 0, phoneCost, id);
        fsg_model_trans_add(grammar, count, count, phoneCost, id);
    }
    for (int i = 0; i < count; ++i)
        fsg_model_trans_add(grammar, i, i + 1, 0,
                            fsg_model_word_add(grammar, words[i].toUtf8().constData()));
    // The search keeps its own reference.
    const bool set = ps_set_fsg(decoder_.get(), SearchName, grammar) == 0 &&
                     ps_set_search(decoder_.get(), SearchName) == 0;
    fsg_model_free(grammar);
    if (!set || ps_start_utt(decoder_.get()) != 0)
        return std::nullopt;
    ps_process_cep(decoder_.get(), rows.data(), int(rows.size()), FALSE, TRUE);
    ps_end_utt(decoder_.get());

    int matched = 0;
    int start = -1;
    long frames = 0;
    double acoustic = 0;
    for (ps_seg_t* segment = ps_seg_iter(decoder_.get()); segment != nullptr;
         segment = ps_seg_next(segment)) {
        const char* word = ps_seg_word(segment);
        // Fillers are "<sil>", "[NOISE]" and the like; alternative pronunciations end in "(2)".
        if (word == nullptr || word[0] == PhonePrefix || word[0] == '<' || word[0] == '[')
            continue;
        int startFrame = 0;
        int endFrame = 0;
        ps_seg_frames(segment, &startFrame, &endFrame);
        int32 score = 0;
        int32 language = 0;
        int32 backoff = 0;
        ps_seg_prob(segment, &score, &language, &backoff);
        if (start < 0)
            start = startFrame;
        frames += endFrame - startFrame + 1;
        acoustic += score;
        ++matched;
    }
    // Fewer words: the search lost the sentence and ended on the loop alone.
    if (matched != count || frames <= 0)
        return std::nullopt;
    const double perFrame = acoustic / double(frames);
    return Placement{double(first + start) / FramesPerSecond,
                     std::clamp(1 + perFrame / ScoreSpan, 0.0, 1.0)};
}
