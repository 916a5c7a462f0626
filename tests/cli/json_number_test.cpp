/*
 * Checks that AppendJsonDouble writes each double exactly as nlohmann::json's dump writes it. A
 * fixed table pins the layout on chosen values, and a second test compares against the library
 * itself on thousands of values drawn from a seeded generator. The helper ours gives the text of
 * one number alone, so each comparison covers the whole output.
 */
#include "tools/cli/json_number.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using kelvora::cli::AppendJsonDouble;

// Starts from an empty string so the result holds only the number's text.
std::string ours(double d) {
    std::string s;
    AppendJsonDouble(s, d);
    return s;
}

TEST(JsonNumber, WritesTheLayoutOfTheJsonLibrary) {
    // Whole numbers keep ".0", the sign of -0.0 is kept, exponents carry a sign and at least two
    // digits (1.5e-05), NaN and infinity become null, and a float widened to double is written
    // with 17 significant digits.
    const std::vector<std::pair<double, std::string>> cases = {
        {54.0, "54.0"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {0.1, "0.1"},
        {1e16, "1e+16"},
        {1.5e-5, "1.5e-05"},
        {0.0001, "0.0001"},
        {123456789012345.0, "123456789012345.0"},
        {1e300, "1e+300"},
        {-2.5e-300, "-2.5e-300"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {static_cast<double>(133.015899658203125f), "133.01589965820313"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ours(value), text) << text;
}

// Every value must come out byte for byte as the library's dump writes it.
TEST(JsonNumber, MatchesTheJsonLibraryOnManyValues) {
    // The fixed seed 12 gives the same values on every run, so a failure can be reproduced.
    std::mt19937_64 random(12);
    // Edge values: the smallest normal, the largest and the smallest subnormal double, plus values
    // on each side of the switch to exponent notation.
    std::vector<double> values = {std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::denorm_min(),
                                  5e-324,
                                  1e15,
                                  1e-4,
                                  9.999e14,
                                  1e-5,
                                  0.3,
                                  2.0 / 3.0};
    std::uniform_real_distribution<float> scores(-200.0f, 200.0f);
    std::uniform_int_distribution<int> positions(-1000000, 100000000);
    for (int i = 0; i < 5000; ++i) {
        // Random bit patterns reach every exponent; any that are not finite are skipped below.
        values.push_back(std::bit_cast<double>(random()));
        values.push_back(static_cast<double>(scores(random))); // how the scores are written
        // Whole positions passed through float, as well as arbitrary float bit patterns on the
        // next line.
        values.push_back(static_cast<double>(static_cast<float>(positions(random))));
        values.push_back(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(random()))));
    }
    int differ = 0;
    for (const double d : values) {
        // Non-finite values are left to the fixed table, which expects null for them.
        if (!std::isfinite(d)) continue;
        const std::string expected = nlohmann::json(d).dump();
        // Only the first ten differences are printed; all are counted.
        if (ours(d) != expected && ++differ <= 10) ADD_FAILURE() << expected << " vs " << ours(d);
    }
    EXPECT_EQ(differ, 0);
}

} // namespace
