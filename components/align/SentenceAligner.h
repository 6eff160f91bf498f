#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct ps_decoder_s;

// Where a known sentence is spoken in a stretch of audio, by PocketSphinx (the 0.8+5prealpha C
// API) with a US English model. A forced alignment, not free recognition: one grammar holds the
// sentence's words in order, with silence and noise allowed between them, and before and after
// them a loop of single phones that stands for whatever else is said. The decoder must pass
// through the words once, and puts them where they fit best; a sentence that fits nowhere falls
// out of the search (nothing found) or fits badly (a low score). One object loads the model once
// and places any number of sentences, one at a time, on one thread; objects on different threads
// are independent.
class SentenceAligner {
public:
    struct Placement {
        // Seconds from the first sample to the start of the first word.
        double start = 0;
        // How well the words fit the sound, 0 (not at all) to 1, from the mean acoustic score of
        // their frames against the best the model has for each frame.
        double score = 0;
    };

    // modelFolder: the folder of the Debian package pocketsphinx-en-us, holding the acoustic
    // model in en-us/ and the dictionary cmudict-en-us.dict. Check Loaded afterwards.
    explicit SentenceAligner(const QString& modelFolder);
    ~SentenceAligner();
    SentenceAligner(const SentenceAligner&) = delete;
    SentenceAligner& operator=(const SentenceAligner&) = delete;

    // What the recogniser hears in a stretch of audio: one vector of cepstral coefficients
    // every 10 ms, normalised over the whole stretch, so that any part of it is heard as it is
    // within the whole (parts searched apart find what the whole would).
    struct Features {
        int coefficients = 0;
        // frames() * coefficients values, frame after frame.
        std::vector<float> values;
        int frames() const { return coefficients > 0 ? int(values.size()) / coefficients : 0; }
    };

    static constexpr int FramesPerSecond = 100;

    bool Loaded() const { return decoder_ != nullptr; }
    // Whether the dictionary has the word (as SentenceWords spells it).
    bool Knows(const QString& word) const;
    // The features of samples (16 kHz mono), for Place on this or another aligner of the model.
    Features Hear(const std::vector<std::int16_t>& samples);
    // Where the words are spoken in frames first to last (exclusive) of features, the start in
    // seconds from the first frame of features: nothing when the search loses them. words: known
    // ones only, at least one. The recogniser scores every second frame; first is taken down to
    // an even frame, so that parts of a stretch place a sentence with the same scores as the
    // whole stretch does.
    std::optional<Placement> Place(const Features& features, int first, int last,
                                   const QStringList& words);

private:
    struct DecoderFree {
        void operator()(ps_decoder_s* decoder) const;
    };
    std::unique_ptr<ps_decoder_s, DecoderFree> decoder_;
};
