// A target written as a GenBank record with a primer_bind feature for every
// primer match, the way other sequence tools show primer sites.
#pragma once

#include "matching/primer_match.h"

#include <span>
#include <string>
#include <string_view>

namespace kelvora {

struct GenBankTarget {
    std::string name;          // LOCUS and ACCESSION: blanks become '_'
    std::string definition;    // DEFINITION line (the name when empty)
    std::string_view sequence; // written as it stands (letter case kept)
    bool circular = false;
    std::string date = "01-JAN-1980"; // LOCUS date (DD-MMM-YYYY); fixed by default so runs compare equal
};

// The record's text ("LOCUS" to "//"): a source feature over the whole
// sequence, then one primer_bind per match in match order, complement(...) for
// a backward match, with /label (the primer ID) and /note (primer sequence and
// match score). A site overhanging an end is cut at the end; on a circular
// target a site past the end is a join(...) over the origin.
std::string GenBankWithPrimerSites(const GenBankTarget& target,
                                   std::span<const PrimerMatchQueueElement> matches);

} // namespace kelvora
