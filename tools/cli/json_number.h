#pragma once

#include <string>

namespace kelvora::cli {

// Appends `value` as the JSON library's dump writes a double: the shortest
// text that reads back to the same double, with ".0" on whole numbers
// ("54.0"), plain decimals for decimal exponents -4..15 ("0.00125",
// "123456789012345.0"), otherwise an exponent of at least two digits
// ("1e+16", "1.5e-05"), "-0.0" for negative zero and "null" when not finite.
// On a tie between two shortest candidates the last digit is rounded up
// ("133.01589965820313"), which std::to_chars would write as ...12.
void AppendJsonDouble(std::string& out, double value);

} // namespace kelvora::cli
