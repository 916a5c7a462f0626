// The motif search: the first line is the motif, the rest the searched text.
// The fast scan must give the positions of the reference scan.
#include "fuzz_support.h"
#include "tools/motifsearch/lib/motif_search.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvora;
    const std::string_view text = fuzz::asText(data, size);
    const std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos || nl > 64) return 0;
    const MotifSearch search =
        MotifSearch::fromText(std::string(text.substr(nl + 1)), std::string(text.substr(0, nl)));
    if (search.MatchPositions() != search.MatchPositionsByDictionary()) std::abort();
    search.Matches();
    return 0;
}
