/*
 * Turns file paths into text references and back. MakeFileReference stores a path relative to the
 * home folder when it lies inside it, else the absolute path, and escapes "%" and "<" through
 * encode. FileReferencePath undoes encode and joins a relative reference to home.
 * ResolveFileReference adds an existence check.
 */
#include "documents/file_reference.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace kelvora {

namespace fs = std::filesystem;

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

namespace {

// Example: "a%b<c" becomes "a%25b%3Cc"; because "%" itself is escaped, decode can tell an escaped
// "%3C" from a literal one.
std::string encode(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == '<')
            out += "%3C";
        else
            out += c;
    }
    return out;
}

// A "%" followed by any other text is copied as it stands; "%3c" in lower case is read as "<" as
// well.
std::string decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "%25") == 0) {
            out += '%';
            i += 2;
        } else if (text.compare(i, 3, "%3C") == 0 || text.compare(i, 3, "%3c") == 0) {
            out += '<';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::string MakeFileReference(const std::string& path, const std::string& home) {
    const fs::path absolute = fs::absolute(path).lexically_normal();
    const fs::path base = fs::absolute(home).lexically_normal();
    const fs::path relative = absolute.lexically_relative(base);
    // Example with home /home/u: /home/u/docs/a.txt gives "docs/a.txt"; /tmp/a gives
    // "../../tmp/a", which starts with "..", so the absolute "/tmp/a" is stored. An empty relative
    // path means the two could not be related.
    if (!home.empty() && !relative.empty() && *relative.begin() != "..") return encode(relative.string());
    return encode(absolute.string());
}

std::string FileReferencePath(const std::string& reference, const std::string& home) {
    const fs::path p(decode(reference));
    if (p.is_absolute()) return p.string();
    return (fs::path(home) / p).lexically_normal().string();
}

std::optional<std::string> ResolveFileReference(const std::string& reference, const std::string& home) {
    if (reference.empty()) return std::nullopt;
    const std::string path = FileReferencePath(reference, home);
    std::error_code ec;
    // An error while checking existence counts as a missing file, since the error_code form does
    // not throw.
    if (!fs::exists(path, ec)) return std::nullopt;
    return path;
}

} // namespace kelvora
