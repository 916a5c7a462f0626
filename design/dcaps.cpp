/*
 * Looks for restriction sites that tell a wild-type target from a one-base substitution, either
 * directly (CAPS) or once a primer introduces mismatches (dCAPS). dCAPSAnalyse takes the marked
 * lower-case base and the typed substitution and builds the mutant. For both versions and both
 * strands, it scans every enabled enzyme site over windows that cover the marked base, scoring the
 * mismatches a primer would have to introduce. Sites found at the same place in both versions are
 * dropped. The rest are sorted by score and become display rows with a suggested primer and the
 * distance to the next site, which the export functions write as separated text.
 */
#include "design/dcaps.h"
#include "core/text.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "core/nucleotides.h"
#include "core/scoring.h"
#include "matching/target.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kelvora {

namespace {

char lower(char c) {
    return lowerAscii(c);
}
std::string upper(std::string_view s) {
    return toUpperAscii(s);
}
std::string_view mid(std::string_view s, long start, long length) {
    return midView(s, start, length);
}

void replaceAll(std::string& s, std::string_view what, std::string_view by) {
    // The search restarts after the inserted text, so a replacement that contains what is never
    // replaced again.
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + by.size()))
        s.replace(at, what.size(), by);
}

long leadingNumber(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    long v = 0;
    // Digits stop being read once the value reaches 1e8, which keeps v within the range of long.
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && v < 100000000L; ++i)
        v = v * 10 + (s[i] - '0');
    return negative ? -v : v;
}

std::string offsetText(int offset) {
    return offset >= 1 ? std::to_string(offset) : std::string("None");
}

} // namespace

DcapsMark dCAPSMarkedBase(std::string_view targetText) {
    const std::size_t L = targetText.size();
    // The target must be 200 to 3000 characters long.
    if (L < 200 || L > 3000) throw InputError(std::string(kDcapsTargetLengthMessage));
    for (std::size_t i = 0; i < L; ++i)
        if (targetText[i] >= 'a' && targetText[i] <= 't') return {static_cast<int>(i) + 1, targetText[i]};
    throw InputError(std::string(kDcapsNoLowerCaseMessage));
}

std::string dCAPSAllowedSubstitutions(char w) {
    switch (lower(w)) {
    case 'a':
        return "c, t, g";
    case 'c':
        return "a, t, g";
    case 't':
        return "a, c, g";
    case 'g':
        return "a, c, t";
    default:
        return {};
    }
}

std::string dCAPSSubstitutionPrompt(const DcapsMark& mark) {
    std::string msg =
        "Put here what is the substittion (##SUBST##) of ##WTN## at position ##POSMUT##  of the target "
        "sequence.";
    replaceAll(msg, "##SUBST##", dCAPSAllowedSubstitutions(mark.w));
    replaceAll(msg, "##WTN##", std::string(1, mark.w));
    replaceAll(msg, "##POSMUT##", std::to_string(mark.P));
    return msg;
}

void dCAPSCheckSubstitution(const DcapsMark& mark, std::string_view typed) {
    const std::string allowed = dCAPSAllowedSubstitutions(mark.w);
    // Accepts exactly one letter, in either case, found in the allowed list. The ", " separators
    // cannot match because they are not letters, and an empty list refuses every input.
    const bool ok = typed.size() == 1 && std::isalpha(static_cast<unsigned char>(typed[0])) &&
                    allowed.find(lower(typed[0])) != std::string::npos;
    if (ok) return;
    std::string msg =
        "You typed: ' ##INPUT## ' but you can only choose a single nucleotide substitution with  ##NUCL##.";
    replaceAll(msg, "##INPUT##", typed);
    replaceAll(msg, "##NUCL##", allowed);
    throw InputError(msg);
}

// The cut offset is the larger of two values: one past the caret's zero-based index, and the
// number read after '(' when a '/' follows it. G^AATTC gives 2; a text with neither gives 0.
int dCAPSCutOffset(std::string_view r) {
    const auto caret = r.find('^');
    const long u = caret == std::string_view::npos ? 0 : static_cast<long>(caret) + 1;
    const auto open = r.find('(');
    const auto slash = r.find('/');
    const long i = open == std::string_view::npos ? 0 : static_cast<long>(open) + 1;
    const long j = slash == std::string_view::npos ? 0 : static_cast<long>(slash) + 1;
    const long v = j - i > 0 ? leadingNumber(mid(r, i + 1, j - i)) : 0;
    return static_cast<int>(std::max(u, v));
}

void dCAPSScanSite(std::string_view Q, int e, const RestrictionEnzyme& enzyme, bool wtVersion, bool forward,
                   const WeightTable& penality, std::vector<dCAPS_result>& out) {
    XqFastString recognition(enzyme.recognition_sequence);
    const std::string site = trimTarget(recognition, true);
    const int k = static_cast<int>(site.size());
    const int L = static_cast<int>(Q.size());
    if (k == 0) return;
    const int cutPos = dCAPSCutOffset(enzyme.recognition_sequence);
    std::vector<int> unmatching;
    // Windows g are the 1-based starts whose k-base span contains the marked base e; d is e's
    // 1-based place inside the window.
    for (int g = e - k + 1; g <= e; ++g) {
        // A window that does not lie wholly inside Q meets letters without a
        // pairing entry: no result.
        if (g < 1 || g + k - 1 > L) continue;
        const std::string_view piece = Q.substr(static_cast<std::size_t>(g - 1), static_cast<std::size_t>(k));
        const int d = e - g + 1;
        int n = 0, a = 0;
        float S = 0;
        bool scorable = true;
        unmatching.clear();
        // The site is compared from its 3' end toward its 5' end, so a mismatch at or 3' of d is
        // met before any weighted one and ends the window.
        for (int i = k; i >= 1; --i) {
            const int cls = MismatchClassTable(site[i - 1], piece[i - 1]);
            if (cls == kNoMismatchClass) {
                scorable = false;
                break;
            }
            if (cls > 0) {
                ++n;
                if (i >= d) { // at or 3' of the marked base: no primer can change it
                    S = 500;
                    break;
                }
                unmatching.push_back(i);
                // dist counts how far 5' of the marked base the mismatch lies. Weights beyond 30
                // count as zero, and the mismatch class multiplies the weight.
                const int dist = d - i;
                float c =
                    static_cast<float>(cls) * (dist <= 30 ? penality[static_cast<std::size_t>(dist)] : 0.0f);
                // Mismatches one or two bases from the marked base are counted in a, which is
                // squared below.
                if (dist == 1 || dist == 2) ++a;
                S += c;
            }
        }
        if (!scorable) continue;
        // score = S·(n + a²). Example: S 1.2 with two mismatches, one of them adjacent, gives
        // 1.2·(2+1) = 3.6, which is kept. Any mismatch scores at least 1, so 0 means the site
        // already matches (CAPS). Windows above 5, including those set to 500, are dropped.
        float score = S * static_cast<float>(n) + S * static_cast<float>(a * a);
        if (n >= 1) score = std::max(1.0f, score);
        if (score > 5.0f) continue;
        dCAPS_result r;
        r.EnzName = enzyme.Name;
        r.EnzSite = site;
        r.TargetSite = std::string(piece);
        r.ForwardStrand = forward;
        r.WTversion = wtVersion;
        r.Score = static_cast<int>(score);
        r.SubstNumber = n;
        // A reverse-strand window starting at g spans forward positions L−g+1 down to L−g−k+2, and
        // the latter is its forward start.
        r.position = forward ? g : L - g - k + 2;
        r.deltaCutPos = cutPos;
        r.deltaEditedNuclPos = d;
        r.deltaUnmatchingPos = unmatching;
        out.push_back(std::move(r));
    }
}

std::string SETdCAPSprimer(std::string_view part, int p, bool forward, std::string_view upperTarget,
                           const MATCH_preset& preset, const QualityParameters& quality) {
    try {
        const long m = static_cast<long>(part.size());
        std::string templ, fivePrime;
        if (forward) {
            // Forward: the 35-base template ends where the site part ends, at p + m − 1. The fixed
            // 5' part is its first 35 − m bases.
            templ = std::string(mid(upperTarget, p + m - 35, 35));
            fivePrime = std::string(mid(upperTarget, p + m - 35, 35 - m));
        } else {
            // Reverse: the template starts at p, and the fixed part begins m bases further on,
            // both complemented.
            templ = complement(mid(upperTarget, p, 35));
            fivePrime = complement(mid(upperTarget, p + m, 35 - m));
        }
        // The site letters lie under the last m template positions; an N takes
        // the template letter there. (Near the start of the target the template
        // is clipped, so the place is counted from its actual end.)
        const long t = static_cast<long>(templ.size());
        std::string threePrime;
        for (long i = 1; i <= m; ++i) {
            const char c = part[static_cast<std::size_t>(i - 1)];
            if (c == 'N' || c == 'n') {
                const long at = t - m + i;
                if (at >= 1 && at <= t) threePrime += templ[static_cast<std::size_t>(at - 1)];
            } else {
                threePrime += c;
            }
        }
        const auto variants = ResolveDegeneratePrimer(threePrime, quality.DegAnalysisLimit);
        const ScoringTables tables(preset.PrimingLength);
        std::string masked;
        const std::string_view scoredTempl = ScoredTargetWindow(templ, masked);
        std::string best;
        int bestANS = 0;
        // The loop starts at index 1. Each resolved candidate is scored against the template, with
        // the last accepted score passed in; any score above 0 replaces the best.
        for (std::size_t v = 1; v < variants.size(); ++v) {
            const std::string candidate = fivePrime + variants[v];
            const ScoreClass sc = matchQuality_v6(candidate, scoredTempl, 0, bestANS, tables, quality);
            if (sc.ANS > 0) {
                bestANS = sc.ANS;
                best = candidate;
            }
        }
        // A primer is returned only when the best score exceeds the preset's weak cut-off.
        // Otherwise, and on any exception, the result is empty.
        return bestANS > preset.WeakCutOff ? best : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

int dCAPSResultSort(const dCAPS_result& a, const dCAPS_result& b) {
    if (a.Score > b.Score) return 1;
    if (a.Score < b.Score) return -1;
    return 0;
}

DcapsAnalysis dCAPSAnalyse(std::string_view targetText, std::string_view typedSubstitution,
                           const EnzymeCatalogue& catalogue, const MATCH_preset& preset,
                           const QualityParameters& quality) {
    const DcapsMark mark = dCAPSMarkedBase(targetText);
    dCAPSCheckSubstitution(mark, typedSubstitution);
    const int L = static_cast<int>(targetText.size());
    const int P = mark.P;

    // The typed letter replaces the marked one and keeps its typed case.
    std::string mut(targetText.substr(0, static_cast<std::size_t>(P - 1)));
    mut += typedSubstitution;
    mut += targetText.substr(static_cast<std::size_t>(P));

    const WeightTable penality = PenalityCoeff(preset.PrimingLength);
    std::vector<dCAPS_result> rslt;
    for (const bool wt : {true, false}) {
        const std::string version = wt ? std::string(targetText) : mut;
        const std::string reversed = complement(version);
        for (const bool fwd : {true, false}) {
            const std::string& Q = fwd ? version : reversed;
            // On the reversed strand the marked base lies at L − P + 1.
            const int e = fwd ? P : L - P + 1;
            for (const auto& enzyme : catalogue.REArray)
                if (enzyme.UseIt) dCAPSScanSite(Q, e, enzyme, wt, fwd, penality, rslt);
        }
    }

    // Sites found at the same place in both versions cut both: not informative.
    auto sameName = [](const std::string& x, const std::string& y) { return equalsNoCase(x, y); };
    // Pairs each result with the first later one that has the same enzyme (name compared without
    // case), strand and position but the other version, and removes both. The larger index is
    // erased first, so j stays valid. j is not advanced, so the element that moves into place is
    // checked next.
    for (std::size_t j = 0; j < rslt.size();) {
        std::size_t l = j + 1;
        for (; l < rslt.size(); ++l)
            if (sameName(rslt[l].EnzName, rslt[j].EnzName) &&
                rslt[l].ForwardStrand == rslt[j].ForwardStrand && rslt[l].position == rslt[j].position &&
                rslt[l].WTversion != rslt[j].WTversion)
                break;
        if (l < rslt.size()) {
            rslt.erase(rslt.begin() + static_cast<std::ptrdiff_t>(l));
            rslt.erase(rslt.begin() + static_cast<std::ptrdiff_t>(j));
        } else {
            ++j;
        }
    }

    // Ascending score, CAPS first. stable_sort keeps scan order among equal scores.
    std::stable_sort(rslt.begin(), rslt.end(),
                     [](const dCAPS_result& a, const dCAPS_result& b) { return dCAPSResultSort(a, b) < 0; });

    const std::string upperTarget = upper(targetText);
    const std::string_view ut(upperTarget);
    DcapsAnalysis out;
    out.rows.reserve(rslt.size());
    for (std::size_t idx = 0; idx < rslt.size(); ++idx) {
        const dCAPS_result& r = rslt[idx];
        DcapsRow row;
        row[0] = r.EnzName;
        row[1] = r.EnzSite;
        row[2] = r.TargetSite;
        row[3] = r.Score == 0 ? "CAPS" : "dCAPS";
        row[4] = r.WTversion ? "WT " : "MUT ";
        row[5] = r.ForwardStrand ? "Fwd" : "Rev";
        row[9] = std::to_string(idx);
        const auto downstream = [&] {
            // Next site downstream of the window start; upstream searches the complemented prefix
            // up to the start.
            return offsetText(REcutFirstAt(r.EnzSite, mid(ut, r.position + 1, L)));
        };
        const auto upstream = [&] {
            return offsetText(REcutFirstAt(r.EnzSite, complement(mid(ut, 1, r.position))));
        };
        // part holds the d−1 site letters 5' of the marked base, the ones a primer can supply.
        const std::string_view part =
            std::string_view(r.EnzSite).substr(0, static_cast<std::size_t>(r.deltaEditedNuclPos - 1));
        if (r.Score == 0) {
            row[8] = downstream();
            row[7] = upstream();
        } else if (r.ForwardStrand) {
            row[6] = SETdCAPSprimer(part, r.position, true, ut, preset, quality);
            row[8] = downstream();
            // A forward primer covers the upstream side, so only the downstream distance is given.
            row[7] = "NR";
        } else {
            // For the reverse strand the primer starts one forward position past the marked base:
            // position + k − d + 1.
            const int p = r.position + static_cast<int>(r.EnzSite.size()) - r.deltaEditedNuclPos + 1;
            row[6] = SETdCAPSprimer(part, p, false, ut, preset, quality);
            row[7] = upstream();
            row[8] = "NR";
        }
        out.rows.push_back(std::move(row));
    }
    out.RSLT = std::move(rslt);
    return out;
}

std::string dCAPSExportText(const std::vector<DcapsRow>& rows, char separator) {
    // Ten headings, matching the row cells; the last is empty.
    static const DcapsRow headings = {"Name",   "RE site",          "Target seq.", "Analysis type", "Version",
                                      "Strand", "Suggested primer", "Next up",     "Next Dwn",      ""};
    std::string out;
    auto line = [&](const DcapsRow& cells) {
        for (const auto& c : cells) {
            out += c;
            out += separator;
        }
        out += '\n'; // the eleventh field is empty
    };
    line(headings);
    for (const auto& r : rows)
        line(r);
    return out;
}

void dCAPSExport(const std::string& path, const std::vector<DcapsRow>& rows) {
    // A name ending in .xls, in any case, gets tab separators; any other gets semicolons.
    const bool xls = path.size() >= 4 && upper(path.substr(path.size() - 4)) == ".XLS";
    try {
        writeFileAtomically(path, dCAPSExportText(rows, xls ? '\t' : ';'));
    } catch (const FileError&) {
        // Any FileError is replaced by a message saying the file is probably open in another
        // application.
        throw FileError("Can't save: a file with the same name must be yet open in an other application");
    }
}

} // namespace kelvora
