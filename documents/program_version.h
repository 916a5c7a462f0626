// Version of the running program, written into primer lists and preferences.
#pragma once

#include <string_view>

namespace kelvora {

inline constexpr std::string_view kProgramVersion = "2.1.1";
inline constexpr int kProgramMajorVersion = 2;
inline constexpr int kProgramMinorVersion = 1;

} // namespace kelvora
