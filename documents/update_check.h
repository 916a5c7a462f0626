// The check for a newer program version: the answer of the update address
// read and compared with the running version. The transfer itself is the
// desktop program's business; this part needs no network.
//
// The address answers with tag-delimited text,
//   <Version>2.2.0</Version><URL>https://...</URL><Notes>...</Notes>
// (URL and Notes optional), or with plain text whose first line is the
// version number.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// The address asked when the user has not set another one.
inline constexpr std::string_view kDefaultUpdateAddress = "https://kelvora.org/latest-version";

// "2.1.10" -> {2, 1, 10}; nothing when the text is not dot-separated decimal
// numbers (blanks around it are ignored).
std::optional<std::vector<int>> ParseVersion(std::string_view text);
// -1, 0 or +1; missing trailing parts count as 0 (2.1 == 2.1.0).
int CompareVersions(const std::vector<int>& a, const std::vector<int>& b);

struct UpdateInfo {
    std::string version; // as announced
    std::string url;     // where to get it, may be empty
    std::string notes;   // may be empty
};
// Nothing when the answer holds no version number.
std::optional<UpdateInfo> ParseUpdateResponse(std::string_view body);

enum class UpdateStatus { Newer, UpToDate, BadAnswer };
struct UpdateVerdict {
    UpdateStatus status;
    std::string message; // the sentence shown to the user
};
// The verdict on an answer for the running version.
UpdateVerdict JudgeUpdateResponse(std::string_view body, std::string_view runningVersion);
// The sentence for an address that could not be reached (reason: the
// transfer's own words, may be empty).
std::string UnreachableUpdateMessage(std::string_view address, std::string_view reason);
// True for an address the check may ask: "https://" anything, or "http://"
// to the local machine (127.0.0.1, localhost), which the tests use.
bool IsAcceptableUpdateAddress(std::string_view address);

} // namespace kelvora
