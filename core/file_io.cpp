#include "core/file_io.h"

#include "core/errors.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kelvora {

std::string readWholeFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw FileError("\"" + path + "\" is a folder, not a file.");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError("Cannot read the file \"" + path + "\".");
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) throw FileError("Cannot read the file \"" + path + "\".");
    return content.str();
}

void writeFileAtomically(const std::string& path, const std::string& content) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path temp = target.parent_path() / (".~" + target.filename().string() + "." +
                                                  std::to_string(::getpid()) + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw FileError("Cannot write the file \"" + path + "\": its folder is not writable.");
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            fs::remove(temp, ec);
            throw FileError("Cannot write the file \"" + path + "\"; the previous version is kept.");
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw FileError("Cannot replace the file \"" + path + "\"; the previous version is kept.");
    }
}

} // namespace kelvora
