// The sequence map as data: the target with its case runs and composition
// tracks, the matches and amplicons of a run, the view, the target
// selection, the amplicon rows, hover and selection. It answers with display
// lists (what to draw where, by colour class, never colours) and hit tests;
// the canvas paints the lists and forwards pointer events.
//
// Positions are 1-based target positions (double where they are arithmetic);
// x and y are pixels of the map's canvas.
#pragma once

#include "core/quality_parameters.h"
#include "core/scoring.h"
#include "map/model/composition_tracks.h"
#include "map/model/target_state.h"
#include "map/model/target_text.h"
#include "map/model/viewport.h"
#include "matching/virtual_pcr.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelvora::map {

// ---- Display lists ------------------------------------------------------------

enum class TrackClass : std::uint8_t { Good, Borderline, Bad }; // green, amber, red

// A horizontal stroke of the row thickness from x0 to x1 (flat caps) at the
// row's middle. cls: for the target line 1 = upper-case run, 0 = lower-case
// run; for a track a TrackClass.
struct Segment {
    double x0 = 0;
    double x1 = 0;
    std::uint8_t cls = 0;
    bool operator==(const Segment&) const = default;
};

// Bases written at the base scale: target positions first..first+count-1,
// left-aligned at x, each in one character cell of 1 / scale pixels.
struct BaseText {
    double x = 0;
    long long first = 0;
    long long count = 0;
    bool operator==(const BaseText&) const = default;
};

struct TargetLineList {
    std::vector<Segment> runs;
    std::vector<BaseText> texts;
    // The selection bar over the selected positions (none when nothing is selected).
    std::optional<Segment> selection;
};

// The three points of a match triangle (already scaled and placed).
struct MatchGlyph {
    int match = 0;            // index into the run's matches
    double left = 0, top = 0; // origin of the glyph's group (Left, Top)
    double px[3]{}, py[3]{};
    bool forward = true;
    bool strong = false; // ANS above the strong cut-off
    bool selected = false;
    bool hovered = false; // FlyOver (all sites of the hovered primer)
    int pulse = -1;       // FireLUT index of the border, -1 = black
};

struct AmpliconBar {
    int amplicon = 0;
    double x0 = 0, x1 = 0;
    // A product across the origin of a circular target: x0..x1 runs from its
    // start to the target's end, wrapX0..wrapX1 from position 1 to its end.
    bool wraps = false;
    double wrapX0 = 0, wrapX1 = 0;
    double y = 0;      // centre line
    int lineWidth = 2; // 3 when the score is above 80
    bool hovered = false;
    bool selected = false;
};

// ---- Items and hit boxes ------------------------------------------------------

enum class ItemKind : std::uint8_t { None, TargetLine, GCTrack, CXTrack, Match, Amplicon };
struct ItemRef {
    ItemKind kind = ItemKind::None;
    int index = -1; // match or amplicon index; -1 for the target rows
    bool operator==(const ItemRef&) const = default;
    explicit operator bool() const noexcept { return kind != ItemKind::None; }
    bool isTargetRow() const noexcept {
        return kind == ItemKind::TargetLine || kind == ItemKind::GCTrack || kind == ItemKind::CXTrack;
    }
};

struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool contains(double x, double y) const noexcept {
        return left <= x && x <= right && top <= y && y <= bottom;
    }
    bool operator==(const Box&) const = default;
};

// ---- Inputs -------------------------------------------------------------------

// The result of a virtual PCR as the map shows it.
struct MapRun {
    std::vector<PrimerMatchQueueElement> matches; // 0-based; Amplicon::PrimerF/B index into it
    std::vector<Amplicon> amplicons;
    std::vector<RGB> matchColors; // family colour of each match (empty: grey)
    int strongCutOff = 80;        // a match whose ANS is above it is strong
    ScoringTables tables;         // for lazy amplicon scores and the dimer report of a click
    QualityParameters quality;
    std::uint64_t generation = 0; // target generation the run was made for
    // A run on a circular target: its length (a product's MatchEnd may pass
    // it) and the upper-cased target twice, which the amplicon values read.
    long long circle = 0;
    std::shared_ptr<const std::string> circularUpper;
};

class MapScene {
  public:
    MapScene();

    // A new target (whole view, no run, no composition, no selection).
    void setTarget(std::shared_ptr<const TargetState> target);
    const TargetState& target() const noexcept { return *target_; }
    std::shared_ptr<const TargetState> targetPtr() const noexcept { return target_; }
    const CaseRuns& caseRuns() const noexcept { return runs_; }
    void setQuality(const QualityParameters& quality) {
        quality_ = quality;
        dirty_ = true;
    }
    const QualityParameters& quality() const noexcept { return quality_; }

    // Composition of the current target; ignored (false) for another generation.
    bool setComposition(std::shared_ptr<const CompositionTracks> tracks);
    bool compositionReady() const noexcept { return tracks_ != nullptr; }
    const CompositionTracks* composition() const noexcept { return tracks_.get(); }

    // A run of the current target; ignored (false) for another generation.
    // Rows take list order, scroll offset 0.
    bool setRun(MapRun run);
    void clearRun();
    const MapRun& run() const noexcept { return run_; }
    std::span<const PrimerMatchQueueElement> matches() const noexcept { return run_.matches; }
    std::span<const Amplicon> amplicons() const noexcept { return run_.amplicons; }
    // Computes TA and score of one amplicon if not done yet (lazy, exact).
    void ensureAmpliconValues(int amplicon);
    // The end-dimer report of an amplicon's pair named after both primers,
    // followed by a line end; computed once per amplicon.
    const std::string& clickDimerReport(int amplicon);

    // ---- View
    void setViewport(const Viewport& view);
    const Viewport& viewport() const noexcept { return view_; }
    void setHeight(double height) { height_ = height; }
    double height() const noexcept { return height_; }
    void setSelection(Selection selection);
    Selection selection() const noexcept { return selection_; }

    // ---- Amplicon rows: order (which amplicon sits in row r) and scroll
    // offset (pixels the rows are moved up) are kept apart.
    int rowCount() const noexcept { return static_cast<int>(rowOrder_.size()); }
    int rowOffset() const noexcept { return rowOffset_; }
    // Largest useful offset for the current height.
    int maxRowOffset() const noexcept;
    void setRowOffset(int pixels);
    int ampliconInRow(int row) const { return rowOrder_[static_cast<std::size_t>(row)]; } // row from 0
    int rowOfAmplicon(int amplicon) const { return rowOf_[static_cast<std::size_t>(amplicon)]; }
    // Top of row r (0-based): 69 + 10 (r + 1) - offset.
    double rowTop(int row) const noexcept;
    // The hovered match's products first (forward: ascending MatchEnd;
    // backward: descending MatchStart), then the others in list order. Resets
    // the offset. Returns false when the order stays (same match as last time).
    bool orderRowsFor(int match);
    void resetRows();

    // ---- Hover and selection of items
    ItemRef hovered() const noexcept { return hovered_; }
    ItemRef selectedItem() const noexcept { return selected_; }
    void setHovered(ItemRef item);
    void setSelectedItem(ItemRef item);
    // Border pulse of a match (FireLUT index, -1 = black).
    void setPulse(int match, int lutIndex);

    // ---- Display lists (rebuilt when view, selection or data change)
    const TargetLineList& targetLine();
    const std::vector<Segment>& gcTrack();
    const std::vector<Segment>& complexityTrack();
    // Match glyphs in view, in list order.
    std::vector<MatchGlyph> visibleMatches() const;
    // Amplicon bars of the rows in view, their scores computed lazily.
    std::vector<AmpliconBar> visibleAmplicons();
    // Every amplicon bar (export of all rows, ignoring the vertical offset).
    std::vector<AmpliconBar> allAmplicons();

    // ---- Hit tests: the box covers what is drawn; the topmost item wins
    // (amplicons, then matches, then target line, tracks).
    ItemRef hitTest(double x, double y) const;
    Box boxOf(ItemRef item) const;
    // The second piece of an amplicon drawn across the origin (none for any
    // other item).
    std::optional<Box> wrapBoxOf(ItemRef item) const;
    MatchGlyph glyphOf(int match) const;

    // The match after (or before) `current` in position order, wrapping
    // around; -1 without matches. current -1 starts at the first (or last).
    int nextMatchByPosition(int current, bool forward) const;
    // Target position a match is anchored at.
    double matchPosition(int match) const { return matchAnchor(match); }

    // Items in view in painting order (accessibility).
    std::vector<ItemRef> itemsInView() const;

  private:
    void rebuild();
    double glyphScale(int match) const;
    double matchAnchor(int match) const; // Left of the glyph group
    std::vector<Segment> trackWalk(bool complexity) const;
    AmpliconBar barOf(int amplicon, double top) const;
    Box barBox(double x0, double x1, double y) const;

    std::shared_ptr<const TargetState> target_;
    CaseRuns runs_;
    QualityParameters quality_;
    std::shared_ptr<const CompositionTracks> tracks_;
    MapRun run_;
    std::vector<int> pulse_;
    std::vector<std::string> dimerReports_;
    std::vector<char> dimerDone_;
    std::vector<int> matchesByPosition_; // match indexes sorted by anchor position
    std::vector<int> rowOrder_, rowOf_;
    int rowOffset_ = 0;
    int orderedFor_ = -1;
    Viewport view_;
    double height_ = 0;
    Selection selection_;
    ItemRef hovered_, selected_;
    bool dirty_ = true;
    TargetLineList line_;
    std::vector<Segment> gc_, cx_;
};

// The track colour class of a GC value (strict bounds; amber within half the
// range outside them) and of a complexity value (> 80 good, > 60 borderline).
TrackClass GCClass(int value, int gcMin, int gcMax);
TrackClass ComplexityClass(int value);

} // namespace kelvora::map
