/*
 * Finds primers in a list that are the same oligonucleotide. Each sequence is reduced once to a
 * key by DuplicateKey, and byKey maps each key to its sequence indexes in ascending order. Every
 * distinct key is then visited once, at its first index, and yields an identical group when it has
 * several members and a reverse-complement group when the key returned by complement is also
 * present.
 */
#include "documents/duplicates.h"
#include "core/text.h"

#include "core/nucleotides.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace kelvora {

// Example: "gtacATGC" loses "gtac" and gives "ATGC"; "acgt", all lower case, is kept whole as
// "ACGT"; "ACgt" starts in upper case, so nothing is cut.
std::string DuplicateKey(std::string_view sequence) {
    std::size_t start = 0;
    while (start < sequence.size() && std::islower(static_cast<unsigned char>(sequence[start])))
        ++start;
    if (start == sequence.size()) start = 0;
    return toUpperAscii(sequence.substr(start));
}

const char* DuplicateKindText(DuplicateKind kind) {
    return kind == DuplicateKind::Identical ? "identical" : "reverse complement";
}

std::vector<DuplicateGroup> FindDuplicatePrimers(const std::vector<std::string>& sequences) {
    std::vector<std::string> keys;
    keys.reserve(sequences.size());
    std::unordered_map<std::string, std::vector<int>> byKey;
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        keys.push_back(DuplicateKey(sequences[i]));
        if (!keys.back().empty()) byKey[keys.back()].push_back(static_cast<int>(i));
    }
    std::vector<DuplicateGroup> groups;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string& key = keys[i];
        if (key.empty()) continue;
        // Every non-empty key was inserted into byKey above, so this lookup never adds an entry.
        const std::vector<int>& same = byKey[key];
        if (same.front() != static_cast<int>(i)) continue; // each key once, at its first member
        if (same.size() > 1) groups.push_back({DuplicateKind::Identical, same});
        const std::string rc = complement(key);
        if (rc == key) continue;
        const auto other = byKey.find(rc);
        // The pair is reported at the key met first.
        if (other == byKey.end() || other->second.front() < same.front()) continue;
        std::vector<int> members = same;
        members.insert(members.end(), other->second.begin(), other->second.end());
        std::sort(members.begin(), members.end());
        groups.push_back({DuplicateKind::ReverseComplement, std::move(members)});
    }
    // stable_sort keeps an identical group ahead of a reverse-complement group with the same first
    // member, in the order they were pushed.
    std::stable_sort(groups.begin(), groups.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
        return a.members.front() < b.members.front();
    });
    return groups;
}

} // namespace kelvora
