#include "core/scoring.h"

namespace kelvora {

ScoreClass matchQuality_v6(std::string_view, std::string_view, int, int, const ScoringTables&,
                           const QualityParameters&) {
    return {};
}
DimerResult EndPrimerDimerMatch(std::string_view, std::string_view, std::string_view, std::string_view,
                                const ScoringTables&, const QualityParameters&) {
    return {};
}
DimerResult CheckDimers(const std::vector<NamedPrimer>&, const ScoringTables&, const QualityParameters&) { return {}; }

} // namespace kelvora
