/*
 * Reads the answer of the update address and turns it into the verdict and sentence shown to the
 * user. ParseVersion is the gate used throughout: ParseUpdateResponse keeps an answer only when
 * its version text parses, and JudgeUpdateResponse parses both the announced and the running
 * version before CompareVersions orders them. The announced version comes from a "Version" element
 * read with parseXML, or from the answer's first line when that element yields empty text.
 * IsAcceptableUpdateAddress decides separately which addresses may be asked, and
 * UnreachableUpdateMessage words a failed transfer.
 */
#include "documents/update_check.h"
#include "core/text.h"

#include "documents/xml_text.h"

#include <cctype>

namespace kelvora {

namespace {
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}
} // namespace

std::optional<std::vector<int>> ParseVersion(std::string_view text) {
    text = trim(text);
    if (text.empty()) return std::nullopt;
    std::vector<int> parts;
    // -1 means no digit has been seen since the start or the last dot, so "", ".2", "2..1" and
    // "2." are all rejected.
    long value = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value) * 10 + (c - '0');
            // Capping each part keeps the long from overflowing on long digit runs and keeps the
            // later cast to int exact.
            if (value > 1000000) return std::nullopt;
        } else if (c == '.') {
            if (value < 0) return std::nullopt;
            parts.push_back(static_cast<int>(value));
            value = -1;
        } else {
            return std::nullopt;
        }
    }
    if (value < 0) return std::nullopt;
    parts.push_back(static_cast<int>(value));
    return parts;
}

// Example: {2,1,10} against {2,2} differs at index 1 (1 < 2) and gives -1; {2,1} against {2,1,0}
// gives 0.
int CompareVersions(const std::vector<int>& a, const std::vector<int>& b) {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = i < a.size() ? a[i] : 0;
        const int y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

std::optional<UpdateInfo> ParseUpdateResponse(std::string_view body) {
    UpdateInfo info;
    // An element present with empty content also yields empty text here, so the answer is then
    // read as plain text instead.
    const std::string tagged = parseXML("Version", body);
    if (!tagged.empty()) {
        info.version = std::string(trim(tagged));
        info.url = std::string(trim(parseXML("URL", body)));
        info.notes = std::string(trim(parseXML("Notes", body)));
    } else {
        // With no line break, eol is npos and substr takes the whole body.
        const std::size_t eol = body.find_first_of("\r\n");
        info.version = std::string(trim(body.substr(0, eol)));
    }
    // The stored version keeps the announced (trimmed) text; parsing here only validates it.
    if (!ParseVersion(info.version)) return std::nullopt;
    return info;
}

UpdateVerdict JudgeUpdateResponse(std::string_view body, std::string_view runningVersion) {
    const auto info = ParseUpdateResponse(body);
    const auto running = ParseVersion(runningVersion);
    // A running version that does not parse also leads to BadAnswer.
    if (!info || !running)
        return {UpdateStatus::BadAnswer, "The update address answered, but not with a version number."};
    // Only a strictly greater announced version counts as newer; an equal or older one gives
    // UpToDate.
    if (CompareVersions(*ParseVersion(info->version), *running) > 0) {
        std::string m =
            "Kelvora " + info->version + " is available (this is " + std::string(runningVersion) + ").";
        if (!info->url.empty()) m += " Get it from " + info->url;
        if (!info->notes.empty()) m += "\n" + info->notes;
        return {UpdateStatus::Newer, m};
    }
    return {UpdateStatus::UpToDate, "Kelvora " + std::string(runningVersion) + " is up to date."};
}

std::string UnreachableUpdateMessage(std::string_view address, std::string_view reason) {
    std::string m = "The update address \"" + std::string(address) + "\" cannot be reached";
    if (!reason.empty()) m += ": " + std::string(reason);
    return m + ".";
}

bool IsAcceptableUpdateAddress(std::string_view address) {
    address = trim(address);
    if (startsWithNoCase(address, "https://")) return address.size() > 8;
    for (std::string_view local :
         {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:", "http://localhost/"})
        if (startsWithNoCase(address, local)) return true;
    return false;
}

} // namespace kelvora
