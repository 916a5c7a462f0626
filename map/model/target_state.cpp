/*
 * Derives a target's upper-case copy and its case runs from the text. assignText calls CaseRunsOf,
 * so both stay in step with each text change.
 */
#include "map/model/target_state.h"

namespace kelvora {

namespace {
bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
} // namespace

std::vector<CaseRun> CaseRunsOf(std::string_view text) {
    std::vector<CaseRun> runs;
    const long long n = static_cast<long long>(text.size());
    long long i = 0;
    while (i < n) {
        const bool upper = !isLower(text[static_cast<std::size_t>(i)]);
        long long j = i + 1;
        // The run grows while each character's case matches the first one. For example, "ACgt"
        // gives {1,2,upper} and {3,4,lower}.
        while (j < n && !isLower(text[static_cast<std::size_t>(j)]) == upper)
            ++j;
        runs.push_back({i + 1, j, upper});
        i = j;
    }
    return runs;
}

void TargetState::assignText(std::string newText) {
    text = std::move(newText);
    upper.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only ASCII a to z are shifted; digits, gaps and other bytes are copied unchanged.
        upper[i] = isLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
    }
    caseRuns = CaseRunsOf(text);
}

} // namespace kelvora
