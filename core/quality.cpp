#include "core/quality.h"

namespace kelvora {

double QualityDeviation(double, int, int) { return 0; }
int DeviationClass(double) { return 0; }
int SequenceComplexity(std::string_view) { return 0; }
std::string_view AnalysedPart(std::string_view primer) { return primer; }
std::string NewPrimerQuality(std::string_view, std::string&, const QualityParameters&) { return {}; }
int PassPrimerQuality(std::string_view, float, int, const QualityParameters&) { return 0; }
std::string QualityparametersAsString(const QualityParameters&) { return {}; }

} // namespace kelvora
