/*
 * Holds the map's state for one target and one run, and turns it into drawing and hit-test data.
 * The target, its case runs, the composition tracks, the viewport and the selection feed the
 * target line and the GC and complexity tracks, which are rebuilt lazily on the next read after
 * any of them changes. Matches are drawn as triangles anchored at a base and kept in positional
 * order for range lookups and stepping. Amplicons are drawn as bars in rows: the rows put the
 * amplicons of the last rested match first and scroll by an offset. Runs and tracks are accepted
 * only for the current target generation. Amplicon scores and dimer reports are computed on first
 * need and cached.
 */
#include "map/model/map_scene.h"
#include "core/text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>

namespace kelvora::map {

namespace {

// Triangle corners before scaling: a forward glyph has its upright edge at x 2 and its point at x
// 10, and a backward glyph is its mirror. Both span y 5..15, with the point at y 10.
constexpr double kForwardX[3] = {2, 2, 10};
constexpr double kBackwardX[3] = {10, 10, 2};
constexpr double kGlyphY[3] = {15, 5, 10};
constexpr double kGlyphWidth = 8; // extent of the triangle's points
constexpr double kBarAbove = 3;   // pointer tolerance around an amplicon bar
constexpr double kBarBelow = 5;
constexpr double kMinBarWidth = 3; // a bar narrower than this is still hit over 3 pixels

bool isForward(const PrimerMatchQueueElement& m) {
    // Any other direction text counts as backward.
    return m.direction == "F" || m.direction == "f";
}

// A segment with the last segment's class that starts where it ends extends it, so equal
// neighbouring pixels form one segment.
void appendMerged(std::vector<Segment>& out, Segment s) {
    if (!out.empty() && out.back().cls == s.cls && out.back().x1 == s.x0) {
        out.back().x1 = s.x1;
        return;
    }
    out.push_back(s);
}

} // namespace

// With gcMin 40 and gcMax 60 (h = 10): 50 is Good, 40 and 35 are Borderline because the bounds are
// exclusive, and 30 and 70 are Bad.
TrackClass GCClass(int v, int gcMin, int gcMax) {
    const double h = (gcMax - gcMin) / 2.0;
    if (gcMin < v && v < gcMax) return TrackClass::Good;
    if (v < gcMax + h && gcMin - h < v) return TrackClass::Borderline;
    return TrackClass::Bad;
}

// Above 80 is Good, 61..80 is Borderline, and 60 or below is Bad.
TrackClass ComplexityClass(int v) {
    if (v > 80) return TrackClass::Good;
    if (v > 60) return TrackClass::Borderline;
    return TrackClass::Bad;
}

// Starts on an empty target, so target_ is never null.
MapScene::MapScene() : target_(std::make_shared<const TargetState>()) {}

void MapScene::setTarget(std::shared_ptr<const TargetState> target) {
    // A null target becomes an empty one. Tracks and run are dropped because they belong to the
    // old target.
    target_ = target ? std::move(target) : std::make_shared<const TargetState>();
    runs_ = CaseRuns::Of(target_->text);
    tracks_.reset();
    clearRun();
    selection_ = {};
    view_ = ForTarget(view_, target_->length());
    dirty_ = true;
}

bool MapScene::setComposition(std::shared_ptr<const CompositionTracks> tracks) {
    // Null clears the tracks. Tracks built for another target generation or length are refused and
    // the old ones kept.
    if (tracks && (tracks->generation() != target_->generation || tracks->length() != target_->length()))
        return false;
    tracks_ = std::move(tracks);
    dirty_ = true;
    return true;
}

bool MapScene::setRun(MapRun run) {
    // A run computed for another target generation is refused, and nothing changes.
    if (run.generation != target_->generation) return false;
    hovered_ = {};
    selected_ = {};
    run_ = std::move(run);
    // The per-match and per-amplicon caches are sized to the new run: every pulse is off (-1) and
    // no dimer report is computed yet.
    pulse_.assign(run_.matches.size(), -1);
    dimerReports_.assign(run_.amplicons.size(), std::string());
    dimerDone_.assign(run_.amplicons.size(), 0);
    matchesByPosition_.resize(run_.matches.size());
    std::iota(matchesByPosition_.begin(), matchesByPosition_.end(), 0);
    std::vector<double> anchor(run_.matches.size());
    for (std::size_t i = 0; i < anchor.size(); ++i)
        anchor[i] = matchAnchor(static_cast<int>(i));
    // The sort is stable, so equal anchors keep index order. visibleMatches binary-searches this
    // order and nextMatchByPosition walks it.
    std::stable_sort(matchesByPosition_.begin(), matchesByPosition_.end(), [&](int a, int b) {
        return anchor[static_cast<std::size_t>(a)] < anchor[static_cast<std::size_t>(b)];
    });
    resetRows();
    return true;
}

void MapScene::clearRun() {
    const auto keepGeneration = target_->generation;
    run_ = MapRun{};
    run_.generation = keepGeneration;
    pulse_.clear();
    dimerReports_.clear();
    dimerDone_.clear();
    matchesByPosition_.clear();
    rowOrder_.clear();
    rowOf_.clear();
    rowOffset_ = 0;
    orderedFor_ = -1;
    // A hovered or selected target row survives; matches and amplicons referred to the dropped
    // run.
    if (hovered_.kind == ItemKind::Match || hovered_.kind == ItemKind::Amplicon) hovered_ = {};
    if (selected_.kind == ItemKind::Match || selected_.kind == ItemKind::Amplicon) selected_ = {};
}

void MapScene::ensureAmpliconValues(int amplicon) {
    // Invalid indexes are ignored, and an amplicon that already has a score is skipped, so this
    // can be called on every draw.
    if (amplicon < 0 || amplicon >= static_cast<int>(run_.amplicons.size())) return;
    Amplicon& a = run_.amplicons[static_cast<std::size_t>(amplicon)];
    if (a.AmpliconScore) return;
    // A circular target's values read the target twice, as its run did.
    const bool circle = run_.circle > 0 && run_.circularUpper;
    TAcalculation(a, run_.matches, circle ? *run_.circularUpper : target_->text,
                  run_.quality.DegAnalysisLimit);
    // For a circle, the composition reads the same doubled text as TAcalculation; otherwise it
    // reads the target's upper-case text.
    const CompositionSource source(circle ? *run_.circularUpper : target_->upper);
    AmpliconScore(a, run_.matches, source, run_.tables, run_.quality);
}

const std::string& MapScene::clickDimerReport(int amplicon) {
    static const std::string none;
    if (amplicon < 0 || amplicon >= static_cast<int>(run_.amplicons.size())) return none;
    const auto i = static_cast<std::size_t>(amplicon);
    // dimerDone_ makes the dimer analysis run once per amplicon per run. The trailing newline lets
    // the report follow the amplicon info.
    if (!dimerDone_[i]) {
        const Amplicon& a = run_.amplicons[i];
        const auto& f = run_.matches[static_cast<std::size_t>(a.PrimerF)];
        const auto& b = run_.matches[static_cast<std::size_t>(a.PrimerB)];
        dimerReports_[i] =
            EndPrimerDimerMatch(f.sequence, b.sequence, f.PrimerID, b.PrimerID, run_.tables, run_.quality)
                .report +
            "\n";
        dimerDone_[i] = 1;
    }
    return dimerReports_[i];
}

void MapScene::setViewport(const Viewport& view) {
    // An unchanged viewport keeps the cached lists.
    if (view == view_) return;
    view_ = view;
    dirty_ = true;
}

void MapScene::setSelection(Selection selection) {
    const long long n = target_->length();
    // With n = 100, {90, 20} becomes {90, 10} and {150, 5} becomes {100, 0}.
    selection.start = std::clamp(selection.start, 0LL, n);
    selection.length = std::clamp(selection.length, 0LL, n - selection.start);
    if (selection == selection_) return;
    selection_ = selection;
    dirty_ = true;
}

// ---- Rows ------------------------------------------------------------------------

int MapScene::maxRowOffset() const noexcept {
    // Rows x 10 + 69 + 30 - height: room below the last row.
    const double over =
        kAmpliconSpacer * static_cast<double>(rowOrder_.size()) + kAmpliconFirstTop + 30 - height_;
    // Zero when all rows fit, which pins the offset to 0.
    return over > 0 ? static_cast<int>(over) : 0;
}

void MapScene::setRowOffset(int pixels) {
    rowOffset_ = std::clamp(pixels, 0, std::max(0, maxRowOffset()));
}

double MapScene::rowTop(int row) const noexcept {
    // Row 0 lies one spacer below kAmpliconFirstTop, and rowOffset_ moves every row up by that
    // many pixels.
    return kAmpliconFirstTop + kAmpliconSpacer * (row + 1.0) - rowOffset_;
}

void MapScene::resetRows() {
    const auto n = run_.amplicons.size();
    rowOrder_.resize(n);
    std::iota(rowOrder_.begin(), rowOrder_.end(), 0);
    // rowOf_ is the inverse of rowOrder_; for the identity order the two are equal.
    rowOf_ = rowOrder_;
    rowOffset_ = 0;
    orderedFor_ = -1;
}

bool MapScene::orderRowsFor(int match) {
    // Resting again on the same match leaves the rows alone and returns false.
    if (match < 0 || match >= static_cast<int>(run_.matches.size()) || match == orderedFor_) return false;
    orderedFor_ = match;
    const bool forward = isForward(run_.matches[static_cast<std::size_t>(match)]);
    std::vector<int> own;
    for (int i = 0; i < static_cast<int>(run_.amplicons.size()); ++i) {
        const Amplicon& a = run_.amplicons[static_cast<std::size_t>(i)];
        if ((forward ? a.PrimerF : a.PrimerB) == match) own.push_back(i);
    }
    const auto& amps = run_.amplicons;
    // A forward match's amplicons are sorted by ascending MatchEnd and a backward match's by
    // descending MatchStart; ties keep index order.
    if (forward)
        std::stable_sort(own.begin(), own.end(),
                         [&](int a, int b) { return amps[a].MatchEnd < amps[b].MatchEnd; });
    else
        std::stable_sort(own.begin(), own.end(),
                         [&](int a, int b) { return amps[a].MatchStart > amps[b].MatchStart; });
    // The match's amplicons take the top rows and all others follow in index order. rowOf_ is
    // rebuilt as the inverse, and the scroll returns to the top so the reordered rows are in view.
    std::vector<char> taken(amps.size(), 0);
    rowOrder_.clear();
    for (int i : own) {
        rowOrder_.push_back(i);
        taken[static_cast<std::size_t>(i)] = 1;
    }
    for (int i = 0; i < static_cast<int>(amps.size()); ++i)
        if (!taken[static_cast<std::size_t>(i)]) rowOrder_.push_back(i);
    for (int r = 0; r < static_cast<int>(rowOrder_.size()); ++r)
        rowOf_[static_cast<std::size_t>(rowOrder_[static_cast<std::size_t>(r)])] = r;
    rowOffset_ = 0;
    return true;
}

// ---- Hover and selection ---------------------------------------------------------

void MapScene::setHovered(ItemRef item) {
    hovered_ = item;
}
void MapScene::setSelectedItem(ItemRef item) {
    selected_ = item;
}

void MapScene::setPulse(int match, int lutIndex) {
    // Indexes outside the run are ignored; -1 turns the pulse off.
    if (match >= 0 && match < static_cast<int>(pulse_.size()))
        pulse_[static_cast<std::size_t>(match)] = lutIndex;
}

// ---- Display lists ---------------------------------------------------------------

void MapScene::rebuild() {
    // dirty_ is cleared first, so an undrawable view or an empty target leaves empty lists until
    // the next change.
    dirty_ = false;
    line_ = {};
    gc_.clear();
    cx_.clear();
    if (!view_.drawable() || target_->empty()) return;
    const double s = view_.scale;
    const double o = view_.origin;
    const double w = view_.width;
    const long long e = view_.visibleEnd();
    const long long n = target_->length();
    const bool bases = view_.atBaseScale();

    // Case runs from the run holding the origin; runs ending at or before it draw nothing.
    double u = o;
    // u is the current run's first base and x0 its left pixel. A run covers u..ends[k] - 1, and
    // the next run starts at ends[k].
    double x0 = 0;
    for (std::size_t k = runs_.runAt(static_cast<long long>(o));
         k < runs_.size() && u < static_cast<double>(e); ++k) {
        const auto b = static_cast<double>(runs_.ends[k]);
        const double t = b - o;
        if (t <= 0) continue;
        // At scale 2 with origin 10, a run ending at 15 ends at pixel round(5 / 2) = 3. Capping at
        // w + 1 lets a run past the view still reach the edge.
        const double x1 = std::min(std::round(t / s), w + 1);
        // A run narrower than half a pixel rounds to nothing and draws nothing.
        if (x1 > x0) line_.runs.push_back({x0, x1, static_cast<std::uint8_t>(runs_.upper(k) ? 1 : 0)});
        if (bases) {
            // Only the bases in view: from the origin (at least 1) to the visible end.
            const long long first = std::max(static_cast<long long>(u), 1LL);
            const long long last = std::min(static_cast<long long>(b) - 1, std::min(e, n));
            if (last >= first)
                line_.texts.push_back({view_.xOf(static_cast<double>(first)), first, last - first + 1});
        }
        u = b;
        x0 = x1;
    }
    if (selection_.length > 0) {
        // The 0-based start becomes a 1-based position before the pixel conversion. Both edges
        // clamp to 0..w + 1, so a selection wholly left or right of the view collapses onto one
        // edge and is not drawn.
        const double a = std::clamp((static_cast<double>(selection_.start) - o + 1) / s, 0.0, w + 1);
        const double b =
            std::clamp((static_cast<double>(selection_.start + selection_.length) - o + 1) / s, 0.0, w + 1);
        if (b > a || (a > 0 && a < w)) line_.selection = Segment{a, b, 0};
    }
    if (tracks_) {
        gc_ = trackWalk(false);
        cx_ = trackWalk(true);
    }
}

std::vector<Segment> MapScene::trackWalk(bool complexity) const {
    std::vector<Segment> out;
    const CompositionTracks& t = *tracks_;
    const long long n = t.length();
    if (n < 1) return out; // an array with fewer than two entries draws nothing
    const double s = view_.scale;
    const double o = view_.origin;
    const double e = static_cast<double>(view_.visibleEnd());
    const double m = std::min(static_cast<double>(n), e);
    // A step covers max(1, scale) bases: about one pixel, or one base when a base is wider than a
    // pixel.
    const double step = std::max(1.0, s);
    double p = o;
    double x0 = 0;
    // prefix(q) of the last segment, so that each segment needs one new prefix.
    long long lastQ = -1;
    long long lastPrefix = 0;
    const auto prefix = [&](long long i) -> long long {
        if (i <= 0) return 0;
        return complexity ? t.complexitySum(1, i) : t.gcSum(1, i);
    };
    const auto valueAt = [&](long long i) -> long long {
        const CompositionValue v = t.at(i);
        return complexity ? v.complexity : v.gc;
    };
    // The walk stops at the target's end or at the visible end, whichever comes first.
    while (p < m) {
        // Entries p..q are inclusive, so consecutive steps share entry q.
        const double q = std::trunc(step + p);
        const double x1 = std::trunc((q - o) / s);
        // Mean of entries p..q of the arrays (index 0 holds 0), never past N.
        const auto pi = static_cast<long long>(p);
        const long long qi = std::min(static_cast<long long>(q), n);
        long long before;
        // When this step starts at the last q, prefix(q - 1) is the stored prefix(q) minus entry
        // q, which saves one prefix query.
        if (lastQ >= 0 && pi == lastQ)
            before = lastPrefix - (pi >= 1 ? valueAt(pi) : 0);
        else
            before = prefix(pi - 1);
        const long long upto = prefix(qi);
        lastQ = qi;
        lastPrefix = upto;
        const long long sum = upto - before;
        const long long count = qi - pi + 1;
        int v = 0;
        // Entries 4..8 summing to 230 give count 5 and v = 46. A sum below 1 leaves v at 0.
        if (sum >= 1 && count > 0)
            v = static_cast<int>(static_cast<float>(static_cast<double>(sum) / static_cast<double>(count)));
        const TrackClass cls = complexity ? ComplexityClass(v) : GCClass(v, quality_.GCmin, quality_.GCmax);
        appendMerged(out, {x0, x1, static_cast<std::uint8_t>(cls)});
        x0 = x1;
        p = q;
    }
    return out;
}

const TargetLineList& MapScene::targetLine() {
    // All three lists come from one rebuild, triggered by whichever list is read first after a
    // change.
    if (dirty_) rebuild();
    return line_;
}
const std::vector<Segment>& MapScene::gcTrack() {
    if (dirty_) rebuild();
    return gc_;
}
const std::vector<Segment>& MapScene::complexityTrack() {
    if (dirty_) rebuild();
    return cx_;
}

// ---- Matches -----------------------------------------------------------------------

double MapScene::glyphScale(int match) const {
    // With no hovered match every glyph is drawn at 0.8. Otherwise the glyphs of matches sharing
    // the hovered match's primer UID (compared case-insensitively) grow to 1.0 and count as
    // hovered.
    if (hovered_.kind != ItemKind::Match) return 0.8;
    const auto& h = run_.matches[static_cast<std::size_t>(hovered_.index)];
    return equalsNoCase(h.PrimerUID, run_.matches[static_cast<std::size_t>(match)].PrimerUID) ? 1.0 : 0.8;
}

double MapScene::matchAnchor(int match) const {
    const auto& m = run_.matches[static_cast<std::size_t>(match)];
    // A forward match is anchored at its first target base (at least 1). A backward match is
    // anchored at its start plus its sequence length, at most the target length.
    if (isForward(m)) return std::max(1, m.targetStartMatch);
    return static_cast<double>(std::min<long long>(
        m.targetStartMatch + static_cast<long long>(m.sequence.size()), target_->length()));
}

MatchGlyph MapScene::glyphOf(int match) const {
    MatchGlyph g;
    g.match = match;
    const auto& m = run_.matches[static_cast<std::size_t>(match)];
    g.forward = isForward(m);
    const double sc = glyphScale(match);
    g.hovered = sc == 1.0;
    // Strong when the match's ANS is above the run's cut-off.
    g.strong = m.matchScore.ANS > run_.strongCutOff;
    g.selected = selected_.kind == ItemKind::Match && selected_.index == match;
    g.pulse = pulse_.empty() ? -1 : pulse_[static_cast<std::size_t>(match)];
    const double sp = matchAnchor(match);
    // A forward glyph starts one pixel right of its anchor's pixel. A backward glyph ends at its
    // anchor's pixel, kGlyphWidth to its left.
    const double left = g.forward ? std::round((sp - view_.origin) / view_.scale + 1)
                                  : std::round((sp - view_.origin) / view_.scale) - kGlyphWidth;
    const double top = g.forward ? kForwardTop : kBackwardTop;
    g.left = left;
    g.top = top;
    for (int i = 0; i < 3; ++i) {
        g.px[i] = left + (g.forward ? kForwardX[i] : kBackwardX[i]) * sc;
        g.py[i] = top + kGlyphY[i] * sc;
    }
    return g;
}

std::vector<MatchGlyph> MapScene::visibleMatches() const {
    std::vector<MatchGlyph> out;
    if (!view_.drawable() || run_.matches.empty()) return out;
    // Anchors within a glyph's width of the view.
    const double margin = 12 * view_.scale + 1;
    const double lo = view_.origin - margin;
    const double hi = static_cast<double>(view_.visibleEnd()) + margin;
    // lower_bound relies on matchesByPosition_ being sorted by anchor, as setRun leaves it.
    const auto first = std::lower_bound(matchesByPosition_.begin(), matchesByPosition_.end(), lo,
                                        [&](int i, double v) { return matchAnchor(i) < v; });
    std::vector<int> in;
    for (auto it = first; it != matchesByPosition_.end() && matchAnchor(*it) <= hi; ++it)
        in.push_back(*it);
    // Glyphs are put back in index order so the last match is drawn on top, the order hitTest
    // searches in reverse.
    std::sort(in.begin(), in.end());
    out.reserve(in.size());
    for (int i : in)
        out.push_back(glyphOf(i));
    return out;
}

// ---- Amplicons -------------------------------------------------------------------

AmpliconBar MapScene::barOf(int amplicon, double top) const {
    const Amplicon& a = run_.amplicons[static_cast<std::size_t>(amplicon)];
    AmpliconBar bar;
    bar.amplicon = amplicon;
    // A bar starts at its forward primer's anchor, one pixel right like the forward glyph, and
    // spans MatchEnd - MatchStart bases.
    const double start = matchAnchor(a.PrimerF);
    bar.x0 = std::round((start - view_.origin) / view_.scale + 1);
    bar.x1 = bar.x0 + static_cast<double>(a.MatchEnd - a.MatchStart) / view_.scale;
    const long long n = run_.circle;
    // On a circle of n = 1000, MatchStart 950 and MatchEnd 1061 wrap: the first part covers 51
    // bases up to n, and the second covers 60 bases from position 1.
    if (n > 0 && a.MatchEnd - 1 > n && a.MatchStart <= n) {
        // Across the origin: to the end of the target, then from position 1.
        bar.wraps = true;
        bar.x1 = bar.x0 + static_cast<double>(n + 1 - a.MatchStart) / view_.scale;
        bar.wrapX0 = std::round((1 - view_.origin) / view_.scale + 1);
        bar.wrapX1 = bar.wrapX0 + static_cast<double>(a.MatchEnd - 1 - n) / view_.scale;
    }
    bar.y = top + 0.5;
    // Unscored amplicons get the thin line.
    bar.lineWidth = a.AmpliconScore && *a.AmpliconScore > 80 ? 3 : 2;
    bar.hovered = hovered_.kind == ItemKind::Amplicon && hovered_.index == amplicon;
    bar.selected = selected_.kind == ItemKind::Amplicon && selected_.index == amplicon;
    return bar;
}

std::vector<AmpliconBar> MapScene::visibleAmplicons() {
    std::vector<AmpliconBar> out;
    if (!view_.drawable()) return out;
    const int rows = rowCount();
    // Rows whose top lies in kAmpliconFirstTop + spacer .. height.
    const int firstRow = std::max(0, rowOffset_ / kAmpliconSpacer);
    for (int r = firstRow; r < rows; ++r) {
        const double top = rowTop(r);
        // Rows in the first slot or above stay hidden. Rows go downward, so the first row reaching
        // past the height ends the loop.
        if (top < kAmpliconFirstTop + kAmpliconSpacer) continue;
        if (top + kBarBelow > height_) break;
        const int i = rowOrder_[static_cast<std::size_t>(r)];
        // Scoring here lets the line width reflect the score.
        ensureAmpliconValues(i);
        AmpliconBar bar = barOf(i, top);
        // A bar wholly left or right of the view is skipped unless its wrapped part shows.
        const bool firstOut = bar.x1 < 0 || bar.x0 > view_.width;
        if (firstOut && (!bar.wraps || bar.wrapX1 < 0 || bar.wrapX0 > view_.width)) continue;
        out.push_back(bar);
    }
    return out;
}

std::vector<AmpliconBar> MapScene::allAmplicons() {
    std::vector<AmpliconBar> out;
    if (!view_.drawable()) return out;
    out.reserve(rowOrder_.size());
    for (int r = 0; r < rowCount(); ++r) {
        const int i = rowOrder_[static_cast<std::size_t>(r)];
        ensureAmpliconValues(i);
        // Placed as if unscrolled, whatever rowOffset_ is.
        out.push_back(barOf(i, kAmpliconFirstTop + kAmpliconSpacer * (r + 1.0)));
    }
    return out;
}

// ---- Hit tests ---------------------------------------------------------------------

Box MapScene::boxOf(ItemRef item) const {
    const double w = view_.width;
    // Row boxes run from pixel 0 to the pixel of the base after the target's end, clipped to the
    // view.
    const double lineEnd =
        view_.drawable() ? std::clamp(view_.xOf(static_cast<double>(target_->length() + 1)), 0.0, w) : 0;
    switch (item.kind) {
    case ItemKind::TargetLine:
        return {0, kTargetTop, lineEnd, kTargetTop + kRowThickness};
    case ItemKind::GCTrack:
        return {0, kGCTrackTop, lineEnd, kGCTrackTop + kRowThickness};
    case ItemKind::CXTrack:
        return {0, kCXTrackTop, lineEnd, kCXTrackTop + kRowThickness};
    case ItemKind::Match: {
        const MatchGlyph g = glyphOf(item.index);
        const auto [xl, xh] = std::minmax({g.px[0], g.px[1], g.px[2]});
        const auto [yl, yh] = std::minmax({g.py[0], g.py[1], g.py[2]});
        // The triangle's bounding box, widened by one pixel on each side.
        return {xl - 1, yl - 1, xh + 1, yh + 1};
    }
    case ItemKind::Amplicon: {
        // The box follows the amplicon's current row, so it moves with reordering and scrolling.
        const int row = rowOf_[static_cast<std::size_t>(item.index)];
        const AmpliconBar bar = barOf(item.index, rowTop(row));
        return barBox(bar.x0, bar.x1, bar.y);
    }
    case ItemKind::None:
        break;
    }
    return {};
}

Box MapScene::barBox(double x0, double x1, double y) const {
    // A bar is hit 1 pixel beyond its ends, kBarAbove above and kBarBelow below its line, and over
    // at least kMinBarWidth pixels.
    return {x0 - 1, y - kBarAbove, std::max(x1, x0 + kMinBarWidth) + 1, y + kBarBelow};
}

std::optional<Box> MapScene::wrapBoxOf(ItemRef item) const {
    if (item.kind != ItemKind::Amplicon || item.index < 0 || item.index >= static_cast<int>(rowOf_.size()))
        return std::nullopt;
    const AmpliconBar bar = barOf(item.index, rowTop(rowOf_[static_cast<std::size_t>(item.index)]));
    if (!bar.wraps) return std::nullopt;
    return barBox(bar.wrapX0, bar.wrapX1, bar.y);
}

ItemRef MapScene::hitTest(double x, double y) const {
    if (!view_.drawable() || x < 0 || y < 0 || x > view_.width) return {};
    // Amplicons (the last objects painted): the rows near y only.
    if (!rowOrder_.empty() && y >= kAmpliconFirstTop + kAmpliconSpacer - kBarAbove) {
        // rel is the row index whose top lies at y. Rows rel + 1 down to rel - 1 are tried because
        // hit boxes reach above and below their lines. With offset 0 and y at kAmpliconFirstTop
        // plus 2.5 spacers, rel = 1.5, so rows 2, 1 and 0 are tested.
        const double rel = (y + rowOffset_ - kAmpliconFirstTop) / kAmpliconSpacer - 1;
        for (int r = static_cast<int>(std::floor(rel)) + 1; r >= static_cast<int>(std::floor(rel)) - 1; --r) {
            if (r < 0 || r >= rowCount()) continue;
            if (rowTop(r) < kAmpliconFirstTop + kAmpliconSpacer) continue; // scrolled out of view
            const ItemRef item{ItemKind::Amplicon, rowOrder_[static_cast<std::size_t>(r)]};
            if (boxOf(item).contains(x, y)) return item;
            if (const auto wrap = wrapBoxOf(item); wrap && wrap->contains(x, y)) return item;
        }
    }
    // Matches, the last added first.
    if (y >= kForwardTop - 2 && y <= kBackwardTop + 18) {
        // Highest index first, so the glyph drawn last wins where glyphs overlap.
        for (int i = static_cast<int>(run_.matches.size()) - 1; i >= 0; --i) {
            const ItemRef item{ItemKind::Match, i};
            if (boxOf(item).contains(x, y)) return item;
        }
    }
    for (ItemKind k : {ItemKind::CXTrack, ItemKind::GCTrack, ItemKind::TargetLine}) {
        const ItemRef item{k, -1};
        if (boxOf(item).contains(x, y)) return item;
    }
    return {};
}

int MapScene::nextMatchByPosition(int current, bool forward) const {
    const auto n = static_cast<int>(matchesByPosition_.size());
    if (n == 0) return -1;
    const auto it = std::find(matchesByPosition_.begin(), matchesByPosition_.end(), current);
    // A current match outside the order, such as -1, starts the walk at the first or the last
    // match.
    if (it == matchesByPosition_.end())
        return forward ? matchesByPosition_.front() : matchesByPosition_.back();
    const auto k = static_cast<int>(it - matchesByPosition_.begin());
    // The step wraps around: with 5 matches, going back from position 0 gives position 4.
    return matchesByPosition_[static_cast<std::size_t>((k + (forward ? 1 : n - 1)) % n)];
}

std::vector<ItemRef> MapScene::itemsInView() const {
    std::vector<ItemRef> out;
    if (!view_.drawable()) return out;
    // The rows come first, then the matches in view by index, then the amplicon rows shown under
    // visibleAmplicons' vertical rules, without its horizontal test.
    out.push_back({ItemKind::TargetLine, -1});
    out.push_back({ItemKind::GCTrack, -1});
    out.push_back({ItemKind::CXTrack, -1});
    for (const MatchGlyph& g : visibleMatches())
        out.push_back({ItemKind::Match, g.match});
    for (int r = std::max(0, rowOffset_ / kAmpliconSpacer); r < rowCount(); ++r) {
        const double top = rowTop(r);
        if (top < kAmpliconFirstTop + kAmpliconSpacer) continue;
        if (top + kBarBelow > height_) break;
        out.push_back({ItemKind::Amplicon, rowOrder_[static_cast<std::size_t>(r)]});
    }
    return out;
}

} // namespace kelvora::map
