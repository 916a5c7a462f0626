// Secondary structures of primers by free energy: the hairpin of one primer
// and the duplex (dimer) of two, by the nearest-neighbour model of SantaLucia
// & Hicks (2004) with the tables it cites: Watson-Crick stacks (SantaLucia
// 1998), internal single mismatches (Allawi & SantaLucia 1997-98, Peyret et
// al. 1999), terminal mismatches (SantaLucia & Peyret 2001), dangling ends
// (Bommarito et al. 2000), and the hairpin, bulge and internal loop terms.
#pragma once

#include "core/conditions.h"
#include "core/run_control.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvora {

struct FoldResult {
    bool found = false; // false: no structure more stable than the unfolded strands
    double dG = 0;      // kcal/mol at the folder's temperature
    double dH = 0;      // kcal/mol
    double dS = 0;      // cal/(K mol), salt term included
    double tm = 0;      // degrees C of the structure (0 when none)
    // Paired positions, 0-based: (position in the first sequence, position in
    // the second) for a dimer, (5' partner, 3' partner) for a hairpin.
    std::vector<std::pair<int, int>> pairs;
    std::string structure; // drawn in text, lines ended by "\n"; empty when none
};

// Which duplexes a dimer search considers: any, or only those in which the
// 3' end base of the first sequence pairs (what an extension from that end
// would need).
enum class DimerMode { Any, End1 };

// Which structure a search reports: the one of lowest free energy at the
// folder's temperature (the form most of the molecules take there), or the
// one that melts highest, with its free energy at the folder's temperature;
// Ntthal: the structure primer3's ntthal reports, for comparisons with that
// program (core/thermo_ntthal.h: its parameter tables and its own search,
// whose choices are not all by the lowest free energy; a duplex reported even
// when its free energy is above zero). Otherwise a structure is reported only
// when its free energy is below zero. Under every choice two copies of a
// self-complementary primer melt with the whole strand concentration (a
// quarter of it for any other pair); under the first two a duplex takes the
// initiation of SantaLucia & Hicks (2004).
enum class StructureChoice { LowestDG, HighestTm, Ntthal };

// Folding under one set of conditions and one temperature. Sequences are
// plain bases (A, C, G, T, any case); any other character pairs with nothing
// (a degenerate code stays unpaired).
class ThermoFolder {
  public:
    // Throws InputError when the conditions are not valid.
    explicit ThermoFolder(const ReactionConditions& conditions, double temperatureC = 37);

    // The most stable hairpin (one stem closed by one loop of at least 3
    // bases, with bulges and internal loops up to 30 bases).
    FoldResult hairpin(std::string_view sequence) const;
    // The most stable duplex of seq1 with seq2, both written 5' to 3'.
    FoldResult dimer(std::string_view seq1, std::string_view seq2, DimerMode mode = DimerMode::Any) const;
    // Only the free energy of dimer (no structure): what matrices use. With
    // DimerMode::Any the same value whichever primer comes first (but under
    // the ntthal choice, which takes them in the order given, as ntthal does).
    double dimerDG(std::string_view seq1, std::string_view seq2, DimerMode mode = DimerMode::Any) const;

    double temperatureC() const { return tempC_; }

    // The search skips loops that cannot beat the best structure found so
    // far; off, it tries every one (the reference the tests compare with).
    void setPruning(bool on) { prune_ = on; }
    void setChoice(StructureChoice choice) { choice_ = choice; }
    StructureChoice choice() const { return choice_; }

  private:
    double strandTermOf(std::string_view seq1, std::string_view seq2) const;

    ReactionConditions c_;
    double tempC_ = 37;
    double T_ = 310.15;
    double saltS_ = 0;          // entropy added per helix step, cal/(K mol)
    double strandTerm_ = 0;     // R ln(k) of a bimolecular Tm
    double selfStrandTerm_ = 0; // the same for two copies of a self-complementary primer
    bool prune_ = true;
    StructureChoice choice_ = StructureChoice::LowestDG;
    std::shared_ptr<const void> bounds_; // pruning bounds of the alignment at this temperature
};

// The dimer free energy of every pair of a set of primers (kcal/mol at the
// folder's temperature; 0 where nothing pairs). The matrix is symmetric:
// dg(i, j) = dg(j, i) = folder.dimerDG(primer i, primer j) (i <= j: under the
// ntthal choice the earlier primer first); the diagonal holds each primer's
// homodimer.
struct DimerDGMatrix {
    int size = 0;
    std::vector<double> dg; // row-major
    bool complete = true;   // false when the run was cancelled (missing cells are 0)

    double at(int i, int j) const {
        return dg[static_cast<std::size_t>(i) * static_cast<std::size_t>(size) + static_cast<std::size_t>(j)];
    }
};

// With up to threads workers (0 = the hardware's count), checking control
// (may be null) between rows and setting its progress.
DimerDGMatrix ComputeDimerDGMatrix(const std::vector<std::string>& sequences, const ThermoFolder& folder,
                                   RunControl* control = nullptr, int threads = 0);
// The same one pair at a time in one thread, every ordered pair computed.
DimerDGMatrix ComputeDimerDGMatrixSerial(const std::vector<std::string>& sequences,
                                         const ThermoFolder& folder);

} // namespace kelvora
