#include "tools/cli/json_number.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace kelvora::cli {

// The public dump, not the standard library's shortest form: both give the
// shortest round-trip digits, but on an exact tie between two 17-digit
// candidates (common for floats widened to double, e.g. 133.015899658203125)
// std::to_chars rounds to even and the library does not, and stored outputs
// rely on the library's choice.
void AppendJsonDouble(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    out += nlohmann::json(value).dump();
}

} // namespace kelvora::cli
