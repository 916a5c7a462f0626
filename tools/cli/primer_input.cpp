#include "tools/cli/primer_input.h"

#include "core/errors.h"
#include "core/file_io.h"

#include <sstream>

namespace kelvora::cli {

namespace {

std::string stripCr(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::vector<PrimerInput> readFasta(const std::string& text) {
    std::vector<PrimerInput> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = stripCr(line);
        if (!line.empty() && line[0] == '>') {
            PrimerInput p;
            const auto header = line.substr(1);
            const auto space = header.find_first_of(" \t");
            p.id = header.substr(0, space);
            if (space != std::string::npos) p.name = header.substr(header.find_first_not_of(" \t", space) == std::string::npos ? header.size() : header.find_first_not_of(" \t", space));
            out.push_back(std::move(p));
        } else if (!out.empty()) {
            for (char c : line)
                if (c != ' ' && c != '\t') out.back().sequence.push_back(c);
        }
    }
    return out;
}

std::vector<PrimerInput> readTabs(const std::string& text) {
    std::vector<PrimerInput> out;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        line = stripCr(line);
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            throw InputError("Line " + std::to_string(lineNo) + " of the primer file has no tab between ID and sequence.");
        PrimerInput p;
        p.id = line.substr(0, tab);
        const auto rest = line.substr(tab + 1);
        const auto tab2 = rest.find('\t');
        p.sequence = rest.substr(0, tab2);
        if (tab2 != std::string::npos) p.name = rest.substr(tab2 + 1);
        out.push_back(std::move(p));
    }
    return out;
}

} // namespace

std::vector<PrimerInput> readPrimerFile(const std::string& path) {
    const std::string text = readWholeFile(path);
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] == '>') return readFasta(text);
    return readTabs(text);
}

} // namespace kelvora::cli
