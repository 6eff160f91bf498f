#include "SentenceAligner.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <pocketsphinx.h>
#include <sphinxbase/err.h>
#include <sphinxbase/fsg_model.h>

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
constexpr int FramesPerSecond = 100;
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
                       "-ds", "2", nullptr);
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
}

SentenceAligner::~SentenceAligner() = default;

bool SentenceAligner::Knows(const QString& word) const {
    char* pronunciation = ps_lookup_word(decoder_.get(), word.toUtf8().constData());
    ckd_free(pronunciation);
    return pronunciation != nullptr;
}

std::optional<SentenceAligner::Placement>
SentenceAligner::Place(const std::vector<std::int16_t>& samples, const QStringList& words) {
    const int count = int(words.size());
    if (count == 0 || samples.empty())
        return std::nullopt;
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
    ps_process_raw(decoder_.get(), samples.data(), samples.size(), FALSE, TRUE);
    ps_end_utt(decoder_.get());

    int matched = 0;
    int first = -1;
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
        if (first < 0)
            first = startFrame;
        frames += endFrame - startFrame + 1;
        acoustic += score;
        ++matched;
    }
    // Fewer words: the search lost the sentence and ended on the loop alone.
    if (matched != count || frames <= 0)
        return std::nullopt;
    const double perFrame = acoustic / double(frames);
    return Placement{double(first) / FramesPerSecond,
                     std::clamp(1 + perFrame / ScoreSpan, 0.0, 1.0)};
}
