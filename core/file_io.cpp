#include "core/file_io.h"

#include "core/errors.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvora {

std::string readWholeFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw FileError("\"" + path + "\" is a folder, not a file.");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw FileError("Cannot read the file \"" + path + "\".");
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
    // One read of the announced size; a file that grows meanwhile (or a pipe
    // that announces nothing) is read on in blocks up to its end.
    std::string content;
    struct stat info{};
    if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        content.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = std::fread(content.data(), 1, content.size(), file);
    if (filled == content.size()) {
        constexpr std::size_t block = 1 << 16;
        for (;;) {
            content.resize(filled + block);
            const std::size_t got = std::fread(content.data() + filled, 1, block, file);
            filled += got;
            if (got < block) break;
        }
    }
    if (std::ferror(file)) throw FileError("Cannot read the file \"" + path + "\".");
    content.resize(filled);
    return content;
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
