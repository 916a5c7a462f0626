// Primers given to kelvora-cli as a file: a Kelvora primer list (.kpl), a
// tab-separated file (ID, tab, sequence, one primer a line), FASTA (the
// header's first word is the ID) or a 7-column primer.bed (a name ending in
// .bed, or 7 tab-separated columns with numbers in the second and third: the
// name is the ID, column 7 the sequence).
#pragma once

#include "core/quality_parameters.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kelvora::cli {

struct PrimerInput {
    std::string id;
    std::string sequence; // as written (case kept)
    std::string name;
    // From a primer list: the row's cells as the list holds them after
    // loading (Q, TM, UID, Cat); empty for other files.
    std::optional<std::array<std::string, 4>> listCells;
};

// Reads the primers in file order. A primer list's quality cells are
// recomputed when its stored parameters differ from quality, as the desktop
// program loads it. Throws FileError / InputError with a clear sentence.
std::vector<PrimerInput> readPrimerFile(const std::string& path, const QualityParameters& quality = {});

} // namespace kelvora::cli
