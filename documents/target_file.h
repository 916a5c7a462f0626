// Target sequences read from files (GenBank, EMBL, GCG, FASTA, rough text,
// DNA Strider, EnzymeX packages) and written as FASTA.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvora {

enum class TargetFormat { Fasta, GenBank, EMBL, GCG, Rough, Strider };

// "GenBank", "EMBL", "GCG", "Fasta", "Rough", "Strider".
std::string_view TargetFormatName(TargetFormat format);
// The words shown in the import message: "GenBank format", ... "Rough format".
std::string_view TargetFormatLabel(TargetFormat format);

struct TargetFile {
    std::string name; // for the target name field
    TargetFormat format = TargetFormat::Rough;
    std::string sequence; // cleaned: only nucleotide codes (a, c, g, t, n, r, ...) in either case
    std::string fileName; // name of the file read (no folder)
    // A GenBank record whose LOCUS line, or an EMBL record whose ID line, says
    // "circular" (a plasmid): products may run across its origin.
    bool circular = false;
};

// True for a GenBank LOCUS line or an EMBL ID line that marks the record circular.
bool MarksCircular(std::string_view firstLine);

// The target filter: u/U become t/T, then every character other than the
// nucleotide codes A C G T M R W S Y K V H D B N (either case) is dropped:
// blanks, digits, line ends, other letters. N and the other codes stay at
// their places, so positions are the file's; the searches never pair them
// with a primer base.
std::string CleanTargetText(std::string_view text);
// The same filter appending to out, and the number of bases it would keep.
void AppendCleanTargetText(std::string_view text, std::string& out);
std::size_t CountCleanTargetBases(std::string_view text);
// Cleaning of primer sequences: u/U become t/T, then only the IUPAC codes
// "ACGTMRWSYKVHDBNIacgtmrwsykvhdbn" are kept (lower-case i is dropped).
std::string CleanPrimerText(std::string_view text);

// "sequence imported from file : NAME (parsed as GenBank format)".
std::string TargetImportMessage(const TargetFile& target);
// A key typed into the target field: the character to type (a, c, g, t in
// either case; u and U typed as t and T), or nothing for a key that is
// refused with a beep.
std::optional<char> TargetFieldKey(char key);

// Parses the text of a text target file; fileName names rough text.
TargetFile ParseTargetText(std::string_view text, std::string_view fileName);
// Reads a target file: DNA Strider files (known by their ".xdna" extension,
// in any letter case) go to LoadStriderFile, an EnzymeX package folder has its child
// "sequence.txt" read, anything else is parsed as text. Throws FileError when
// the file cannot be read and InputError for a refused Strider file.
TargetFile LoadTarget(const std::string& path);
// Reads a DNA Strider file; throws InputError with the refusal message for a
// non-zero version byte, degenerate DNA, protein or a length that does not
// fit the file.
TargetFile LoadStriderFile(const std::string& path);

// The FASTA text written for a target: ">" + file name up to its first "."
// on one line, then the sequence on one line.
std::string TargetFastaText(std::string_view fileName, std::string_view sequence);
// Writes the target to path through a temporary file and returns the name
// field to show afterwards: unchanged, or the file name up to its first "."
// when the target had no title ("No title sequence", in any letter case).
// Throws FileError.
std::string SaveTargetSequence(const std::string& path, std::string_view nameField,
                               std::string_view sequence);

inline constexpr std::string_view kNoTitleSequence = "No title sequence";

} // namespace kelvora
