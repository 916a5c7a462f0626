/*
 * Works out what a chosen result gives on a gel. dCAPSGenotypeBands finds the marked base, builds
 * the wild-type and mutant texts, and asks SearchPrimerPairs for one pair, with the suggested
 * dCAPS primer imposed when there is one. It then rebuilds the product of each version and digests
 * it with DigestFragments, which reads the cuts through ParseCutSite. RecognitionOf supplies the
 * recognition text for a result's enzyme, and dCAPSMarkWarning reports a target whose marked base
 * is ambiguous.
 */
#include "design/dcaps_bands.h"
#include "core/text.h"

#include "core/nucleotides.h"
#include "core/quality.h"
#include "core/tm.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <set>

namespace kelvora {

namespace {

std::string upperOf(std::string_view s) {
    return toUpperAscii(s);
}

// 1-based from..to of s, clipped to the text.
std::string_view span(std::string_view s, long from, long to) {
    from = std::max(from, 1L);
    to = std::min(to, static_cast<long>(s.size()));
    if (to < from) return {};
    return s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
}

// A window matches when MismatchClassTable gives 0 for every pair of site letter and sequence
// letter. The caller keeps at + site.size() within seq.
bool matchesAt(std::string_view site, std::string_view seq, std::size_t at) {
    for (std::size_t j = 0; j < site.size(); ++j)
        if (MismatchClassTable(site[j], seq[at + j]) != 0) return false;
    return true;
}

// A cut c counts the bases before it. On the mirrored strand, a cut c bases from its start lies n
// - c bases from the forward start. For example, with n = 100, a site at 10 and an offset of 3, c
// is 13, and 87 when mirrored. Cuts at 0 or n fall on the product's ends and are dropped.
void addCuts(const CutSite& cs, std::string_view seq, bool mirrored, std::set<long>& cuts) {
    const std::size_t k = cs.site.size();
    if (k == 0 || k > seq.size()) return;
    const long n = static_cast<long>(seq.size());
    for (std::size_t at = 0; at + k <= seq.size(); ++at) {
        if (!matchesAt(cs.site, seq, at)) continue;
        for (int off : cs.cuts) {
            long c = static_cast<long>(at) + off;
            if (mirrored) c = n - c;
            if (c > 0 && c < n) cuts.insert(c);
        }
    }
}

std::vector<int> descendingDistinct(std::vector<int> v) {
    // Sorting first puts equal sizes side by side, so unique removes every duplicate.
    std::sort(v.begin(), v.end(), std::greater<>());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

PrimerClass candidateOf(const std::string& seq, int pos, const QualityParameters& quality) {
    PrimerClass c;
    c.seq = seq;
    c.pos = pos;
    // The Tm is truncated to an int for TM, but quality is judged with the unrounded value.
    const float tm = TMmethodNN(seq, false, quality.DegAnalysisLimit);
    c.TM = static_cast<int>(tm);
    c.Quality = PassPrimerQuality(seq, tm, 0, quality);
    return c;
}

} // namespace

// Only the number before "/" is read. "GGATG(9/13)" gives the cut 5 + 9 = 14.
// "(8/13)GAGNNNNNCTC(13/8)" gives 24 and then -8, because pending cuts are appended last. A "("
// with no ")" ends the parse. A site with no mark is cut in its middle, so "GATC" gives 2. Any
// other character is skipped.
CutSite ParseCutSite(std::string_view r) {
    CutSite cs;
    std::vector<int> pending; // "(a/b)" before any letter
    for (std::size_t i = 0; i < r.size(); ++i) {
        const char c = r[i];
        if (c == '^') {
            cs.cuts.push_back(static_cast<int>(cs.site.size()));
        } else if (c == '(') {
            const std::size_t close = r.find(')', i);
            const std::string inner(
                r.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
            const int top = std::atoi(inner.c_str());
            if (cs.site.empty())
                pending.push_back(-top);
            else
                cs.cuts.push_back(static_cast<int>(cs.site.size()) + top);
            if (close == std::string_view::npos) break;
            i = close;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            cs.site += upperAscii(c);
        }
    }
    cs.cuts.insert(cs.cuts.end(), pending.begin(), pending.end());
    if (cs.cuts.empty() && !cs.site.empty()) cs.cuts.push_back(static_cast<int>(cs.site.size()) / 2);
    return cs;
}

std::vector<int> DigestFragments(std::string_view product, std::string_view recognition) {
    if (product.empty()) return {};
    const CutSite cs = ParseCutSite(recognition);
    const std::string top = upperOf(product);
    std::set<long> cuts;
    addCuts(cs, top, false, cuts);
    // The second strand is scanned only when complement(site) differs from the site, so a site
    // equal to its complement is counted once.
    if (complement(cs.site) != cs.site) addCuts(cs, complement(top), true, cuts);
    std::vector<int> sizes;
    long last = 0;
    // The set keeps the cuts sorted and merges cuts that coincide. With a product of 100 and cuts
    // {30, 60}, the pieces are 30, 30 and 40, which gives {40, 30}.
    for (long c : cuts) {
        sizes.push_back(static_cast<int>(c - last));
        last = c;
    }
    sizes.push_back(static_cast<int>(static_cast<long>(top.size()) - last));
    return descendingDistinct(std::move(sizes));
}

GenotypeBands dCAPSGenotypeBands(const DcapsAnalysis& analysis, std::size_t index,
                                 std::string_view targetText, char substitution, std::string_view recognition,
                                 const BandOptions& options, const MATCH_preset& preset,
                                 const QualityParameters& quality) {
    GenotypeBands out;
    if (index >= analysis.RSLT.size() || index >= analysis.rows.size()) return out;
    const dCAPS_result& r = analysis.RSLT[index];
    const std::string& suggested = analysis.rows[index][6];
    const int L = static_cast<int>(targetText.size());
    int P = 0;
    // The marked base is found with the same rule as dCAPSMarkWarning: the first letter from a to
    // t.
    for (int i = 0; i < L; ++i)
        if (targetText[static_cast<std::size_t>(i)] >= 'a' &&
            targetText[static_cast<std::size_t>(i)] <= 't') {
            P = i + 1;
            break;
        }
    if (P == 0) return out;
    const std::string wt = upperOf(targetText);
    std::string mut = wt;
    mut[static_cast<std::size_t>(P - 1)] = upperAscii(substitution);

    DesignParameters p = options.design;
    p.Npairs = 1;
    p.dTM = 50; // a 35-base dCAPS primer is far warmer than any partner: the pair score weighs the gap
    p.LAmpMin = options.ampMin;
    p.LAmpMax = options.ampMax;
    const bool caps = r.Score == 0;
    std::optional<PrimerClass> imposedF, imposedR;
    if (caps) {
        // With P = 500, ampMax = 300 and Lmax = 25, forward starts run from 230 to 465 and reverse
        // ends from 535 to 770. This keeps each primer at least 10 bases clear of the marked base.
        p.xFmin = std::max(1, P - options.ampMax + 30);
        p.xFmax = P - p.Lmax - 10;
        p.xBmin = P + p.Lmax + 10;
        p.xBmax = std::min(L, P + options.ampMax - 30);
    } else {
        if (suggested.empty()) return out;
        const int len = static_cast<int>(suggested.size());
        if (r.ForwardStrand) {
            // The 35-base primer ends just before the mark. With P = 500 it starts at 465 and
            // covers 465..499. The partner's range keeps the product between ampMin and ampMax
            // long.
            imposedF = candidateOf(suggested, P - len, quality);
            p.xFmin = p.xFmax = imposedF->pos;
            p.xBmin = imposedF->pos + options.ampMin - 1;
            p.xBmax = std::min(L, imposedF->pos + options.ampMax - 1);
        } else {
            // The reverse primer is placed by its rightmost base, so it covers P+1..P+len.
            imposedR = candidateOf(suggested, P + len, quality);
            p.xBmin = p.xBmax = imposedR->pos;
            p.xFmin = std::max(1, imposedR->pos - options.ampMax + 1);
            p.xFmax = imposedR->pos - options.ampMin + 1;
        }
    }
    // A search window that falls off the target, or that is empty, gives no design.
    if (p.xFmin < 1 || p.xFmax < p.xFmin || p.xBmin > p.xBmax || p.xBmax > L) return out;

    DesignInput in;
    in.target = targetText;
    in.parameters = p;
    in.preset = preset;
    in.quality = quality;
    in.imposedForward = imposedF ? &*imposedF : nullptr;
    in.imposedReverse = imposedR ? &*imposedR : nullptr;
    RunControl control;
    DesignResult res = SearchPrimerPairs(in, control);
    if (res.pairs.empty() && in.parameters.Qmin > 50) {
        // A short stretch may hold no primer of the usual quality: take the best available.
        in.parameters.Qmin = 50;
        res = SearchPrimerPairs(in, control);
    }
    if (res.pairs.empty()) return out;
    const DesignPair& pair = res.pairs.front();
    out.designed = true;
    out.forward = upperOf(pair.forward.seq);
    out.reverse = upperOf(pair.reverse.seq);
    out.forwardPos = pair.forward.pos;
    out.reversePos = pair.reverse.pos;
    // For dCAPS the partner is whichever primer was not imposed.
    out.partner = caps ? out.forward + " / " + out.reverse : (r.ForwardStrand ? out.reverse : out.forward);

    auto productOf = [&](const std::string& v) {
        // In a dCAPS product, the primer's own letters replace the template under it, so the
        // substitutions it carries reach the digest. The other side of the mark comes from the
        // version itself.
        if (caps) return std::string(span(v, out.forwardPos, out.reversePos));
        if (r.ForwardStrand) return out.forward + std::string(span(v, P, out.reversePos));
        return std::string(span(v, out.forwardPos, P)) + complement(out.reverse);
    };
    const std::string wtProduct = productOf(wt), mutProduct = productOf(mut);
    // Both versions differ in one base only, so the wild-type length stands for both products.
    out.productSize = static_cast<int>(wtProduct.size());
    out.WT = DigestFragments(wtProduct, recognition);
    out.MUT = DigestFragments(mutProduct, recognition);
    // A heterozygous sample shows every band of either version, each listed once.
    std::vector<int> het = out.WT;
    het.insert(het.end(), out.MUT.begin(), out.MUT.end());
    out.HET = descendingDistinct(std::move(het));
    return out;
}

std::string RecognitionOf(const EnzymeCatalogue& catalogue, std::string_view name) {
    for (const auto& e : catalogue.REArray)
        if (equalsNoCase(e.Name, name)) return e.recognition_sequence;
    return {};
}

std::string dCAPSMarkWarning(std::string_view targetText) {
    long count = 0;
    int P = 0;
    char w = 0;
    for (std::size_t i = 0; i < targetText.size(); ++i) {
        const char c = targetText[i];
        // Every lower-case letter is counted, but only one from a to t can be the mark. A target
        // whose lower-case letters all lie past t gives no warning.
        if (c >= 'a' && c <= 'z') {
            ++count;
            if (P == 0 && c <= 't') {
                P = static_cast<int>(i) + 1;
                w = c;
            }
        }
    }
    if (count <= 1 || P == 0) return {};
    return "The target holds " + std::to_string(count) + " lower-case letters: the first one, '" +
           std::string(1, w) + "' at position " + std::to_string(P) + ", is taken as the marked base.";
}

} // namespace kelvora
