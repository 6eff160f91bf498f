/*
 * Computes the resume position: kept 100 of 600 with backstep 3 gives 97.
 */
#include "ResumeRules.h"

#include <algorithm>

namespace ResumeRules {

std::optional<double> ResumeAt(double kept, double duration, double backstep) {
    // Negated so that NaN gives nothing; a duration under 10 never passes.
    if (!(kept >= MarginSeconds && kept <= duration - MarginSeconds))
        return std::nullopt;
    return std::max(0.0, kept - std::max(0.0, backstep));
}

} // namespace ResumeRules
