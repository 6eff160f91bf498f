/*
 * Turns a request into one placement or none. Find reads each span SearchPlan gives and passes the
 * samples to PlaceInParts, where the first aligner computes the features once and the aligners
 * then place the words in their own parts of them side by side. Better keeps the highest score;
 * Find accepts it from minScore up and otherwise goes on to the next span.
 */
#include "SentenceSearch.h"

#include "SearchPlan.h"
#include "WindowAudio.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace SentenceSearch {
namespace {

using Placement = SentenceAligner::Placement;

std::optional<Placement> Better(const std::optional<Placement>& a,
                                const std::optional<Placement>& b) {
    if (!a)
        return b;
    // On equal scores a stays, so the earlier part wins.
    return b && b->score > a->score ? b : a;
}

// The parts of window placed at once, the last on this thread: the best placement, its start
// counted from the file's beginning.
std::optional<Placement> PlaceInParts(const std::vector<std::unique_ptr<SentenceAligner>>& aligners,
                                      const WindowAudio::Window& window, const QStringList& words) {
    const SentenceAligner::Features features = aligners.front()->Hear(window.samples);
    // Taken from the frames heard, not from the span asked for, so a span that reaches past the
    // file's end is not cut into parts without sound.
    const double length = double(features.frames()) / SentenceAligner::FramesPerSecond;
    const std::vector<SearchPlan::Span> parts = SearchPlan::Parts(
        {0, length}, int(aligners.size()), SearchPlan::SpokenSeconds(int(words.size())));
    // Sized before the threads start: each call of place writes only its own element, and the
    // vector never moves under them.
    std::vector<std::optional<Placement>> placed(parts.size());
    const auto place = [&](std::size_t i) {
        const auto frame = [](double seconds) {
            return int(std::lround(seconds * SentenceAligner::FramesPerSecond));
        };
        placed[i] = aligners[i]->Place(features, frame(parts[i].start), frame(parts[i].end), words);
        if (placed[i])
            placed[i]->start += window.start;
    };
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        threads.emplace_back(place, i);
    place(parts.size() - 1);
    for (std::thread& thread : threads)
        thread.join();
    std::optional<Placement> best;
    for (const std::optional<Placement>& placement : placed)
        best = Better(best, placement);
    return best;
}

} // namespace

std::optional<Placement> Find(const std::vector<std::unique_ptr<SentenceAligner>>& aligners,
                              const Request& request, QString& error) {
    for (const SearchPlan::Span& span :
         SearchPlan::Windows(request.from, request.to, request.near)) {
        const WindowAudio::Window window =
            WindowAudio::Read(request.fileName, span.start, span.end, error);
        // Read leaves error untouched when it succeeds, so error must be empty when Find is
        // called.
        if (!error.isEmpty())
            return std::nullopt;
        const std::optional<Placement> best = PlaceInParts(aligners, window, request.words);
        if (best && best->score >= request.minScore)
            return best;
    }
    return std::nullopt;
}

} // namespace SentenceSearch
