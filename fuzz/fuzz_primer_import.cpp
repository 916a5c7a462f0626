// Import of a primer table into a primer list. The first byte chooses the
// columns (from the exchange columns) and whether the first line is skipped.
#include "core/errors.h"
#include "core/quality_parameters.h"
#include "documents/primer_exchange.h"
#include "documents/primer_list.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvora;
    if (size < 2) return 0;
    static const std::vector<int> standard = DefaultExchangeColumns();
    const auto& all = ExchangeColumns();
    std::vector<int> columns = standard;
    const int choice = data[0];
    if (choice & 0x80) { // a different column set: the first (choice & 7) + 1 columns
        columns.clear();
        for (std::size_t i = 0; i < all.size() && columns.size() < static_cast<std::size_t>((choice & 7) + 1);
             ++i)
            columns.push_back(all[(i + static_cast<std::size_t>(choice >> 3 & 7)) % all.size()].column);
    }
    PrimerList list;
    try {
        ImportPrimers(fuzz::asText(data + 1, size - 1), columns, choice & 0x40, list,
                      StandardQuality(QualityParameters{}), [] {
                          return RGBColor{1, 2, 3};
                      });
    } catch (const InputError&) {
    }
    return 0;
}
