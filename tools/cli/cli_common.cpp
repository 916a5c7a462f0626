#include "tools/cli/cli_common.h"

#include "core/errors.h"
#include "core/nucleotides.h"

namespace kelvora::cli {

void printJson(std::ostream& out, const nlohmann::ordered_json& object) { out << object.dump() << '\n'; }

void requirePrimer(const std::string& seq, const std::string& what) {
    for (char c : seq)
        if (iupacIndex(c) < 0)
            throw InputError("The " + what + " \"" + seq + "\" holds the character '" + std::string(1, c) +
                             "', which is not a nucleotide code.");
}

} // namespace kelvora::cli
