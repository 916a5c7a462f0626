/*
 * Turns pointer events into map actions and applies them. move, press, drag, release, leave and
 * timer each decide which actions happen (entered, left, resting, clicked, double clicked,
 * dragged), and deliver runs them through handle, which reads and changes the scene and fills a
 * MapEffects. Hover and selection live in the scene. The pointer keeps the actions waiting for the
 * next tick, the times of the last accepted move and press, the press point and the per-match
 * resting counters. Resting reports and drag selections are queued and go out only on a timer tick
 * (or on release, for a drag), so the caller must keep calling timer while timerState is not Off.
 */
#include "map/model/map_pointer.h"

#include "core/scoring.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace kelvora::map {

namespace {

// The target positions of a site or product that lie inside the target: a
// site may overhang either end (its start is then 0 or negative, or its end past N).
Selection withinTarget(long long start0, long long length, long long n) {
    // With n = 100: a site at start0 -3 of length 10 gives {0, 7}, one at 95 gives {95, 5}, and
    // one at 120 gives {100, 0}, an empty selection at the end.
    const long long from = std::clamp(start0, 0LL, n);
    const long long to = std::clamp(start0 + length, from, n);
    return {from, to - from};
}

} // namespace

// Flags are OR-ed, and each optional set in o replaces this one, so the later delivery wins.
// Delivered actions are appended in order, and the first failure is kept.
void MapEffects::merge(MapEffects&& o) {
    repaint = repaint || o.repaint;
    if (o.toolTip) toolTip = std::move(o.toolTip);
    if (o.summary) summary = std::move(o.summary);
    if (o.info) info = std::move(o.info);
    if (o.targetSelection) targetSelection = o.targetSelection;
    if (o.primerUID) primerUID = std::move(o.primerUID);
    if (o.matchClicked) matchClicked = o.matchClicked;
    if (o.ampliconClicked) ampliconClicked = o.ampliconClicked;
    if (o.product) product = std::move(o.product);
    contextMenu = contextMenu || o.contextMenu;
    hoverChanged = hoverChanged || o.hoverChanged;
    rowsChanged = rowsChanged || o.rowsChanged;
    for (auto& a : o.delivered)
        delivered.push_back(a);
    if (!failure) failure = o.failure;
}

void MapPointer::reset() {
    pending_.clear();
    timer_ = Timer::Off;
    lastMove_.reset();
    lastDown_.reset();
    pressTaken_ = false;
    counters_.clear();
    // A far-off value, so the first drag after a reset never looks like a repeat of the last drag
    // position.
    lastDragX_ = lastDragY_ = -1e300;
}

MapAction MapPointer::enter(ItemRef item, double x, double y) {
    scene_.setHovered(item);
    return {item, ActionLabel::Entered, x, y};
}

MapEffects MapPointer::move(double x, double y, std::int64_t now, bool buttonDown) {
    if (buttonDown) return drag(x, y);
    // Only moves that found an object set lastMove_, so a move over empty space never delays the
    // next one. Throttled moves are caught up by the timer tick, which hit-tests the current
    // position.
    if (lastMove_ && now - *lastMove_ <= kMoveIntervalUs) return {};
    const ItemRef hit = scene_.hitTest(x, y);
    if (!hit) {
        // Only the target rows stop being hovered on empty space; a match or
        // an amplicon stays hovered until the pointer reaches another object.
        MapEffects out;
        if (scene_.hovered().isTargetRow()) {
            const ItemRef old = scene_.hovered();
            scene_.setHovered({});
            out = deliver({{old, ActionLabel::Left, 0, 0}});
        }
        // One tick still follows, so a hover change lost to the throttle is picked up.
        timer_ = Timer::Once;
        return out;
    }
    launchTimer();
    lastMove_ = now;
    const ItemRef old = scene_.hovered();
    if (!old) return deliver({enter(hit, x, y)});
    if (old == hit) {
        // Resting: delivered by the timer, as the pointer stays on the object.
        pending_.push_back({hit, ActionLabel::Resting, x, y});
        return {};
    }
    // Left for the old object comes before Entered for the new one, so the tooltip and summary end
    // up describing the new object.
    return deliver({{old, ActionLabel::Left, x, y}, enter(hit, x, y)});
}

MapEffects MapPointer::press(double x, double y, std::int64_t now, bool secondary) {
    const ItemRef hit = scene_.hitTest(x, y);
    if (!hit) {
        pressTaken_ = false;
        MapEffects out;
        out.repaint = scene_.selectedItem().kind != ItemKind::None;
        scene_.setSelectedItem({});
        return out;
    }
    // Queued Resting or Dragged actions are dropped, so nothing from before the press is delivered
    // after its click.
    pending_.clear();
    MapEffects out;
    // The press settles hover itself, in case no accepted move reached this object.
    if (scene_.hovered() != hit) {
        std::vector<MapAction> hover;
        if (scene_.hovered()) hover.push_back({scene_.hovered(), ActionLabel::Left, x, y});
        hover.push_back(enter(hit, x, y));
        out.merge(deliver(std::move(hover)));
    }
    // A press on the object already selected, within 500 ms of the previous press on an object, is
    // a double click. Presses on empty space do not update lastDown_. A third quick press is again
    // a double click, since the selection stays.
    if (scene_.selectedItem() == hit && lastDown_ && now - *lastDown_ < kDoubleClickUs) {
        out.merge(deliver({{hit, ActionLabel::DoubleClicked, x, y}}));
    } else {
        scene_.setSelectedItem(hit);
        out.merge(deliver({{hit, ActionLabel::Clicked, x, y}}));
    }
    launchTimer();
    lastDown_ = now;
    downX_ = x;
    downY_ = y;
    // The drag baseline starts at the press point, so a drag that stays on that exact point is
    // skipped.
    lastDragX_ = x;
    lastDragY_ = y;
    pressTaken_ = true;
    if (secondary && hit.isTargetRow()) out.contextMenu = true;
    out.repaint = true;
    return out;
}

MapEffects MapPointer::drag(double x, double y) {
    if (!pressTaken_ || !scene_.selectedItem()) return {};
    x = std::clamp(x, 0.0, scene_.viewport().width);
    if (x == lastDragX_ && y == lastDragY_) return {};
    // Only the latest drag position waits in pending_, so the timer or release delivers one
    // Dragged action rather than one per move.
    pending_.clear();
    pending_.push_back({scene_.selectedItem(), ActionLabel::Dragged, x, y});
    lastDragX_ = x;
    lastDragY_ = y;
    launchTimer();
    return {};
}

MapEffects MapPointer::release() {
    pressTaken_ = false;
    // A drag still pending is delivered now, so the selection ends where the button was let go.
    if (!pending_.empty() && pending_.back().label == ActionLabel::Dragged) {
        auto actions = std::move(pending_);
        pending_.clear();
        return deliver(std::move(actions));
    }
    return {};
}

MapEffects MapPointer::leave() {
    MapEffects out;
    // Leaving the map unhovers only a target row. The timer stops and the tooltip is hidden
    // whatever was hovered.
    if (scene_.hovered().isTargetRow()) {
        const ItemRef old = scene_.hovered();
        scene_.setHovered({});
        out = deliver({{old, ActionLabel::Left, 0, 0}});
    }
    timer_ = Timer::Off;
    out.toolTip = std::string();
    return out;
}

MapEffects MapPointer::timer(double x, double y) {
    if (timer_ == Timer::Once) timer_ = Timer::Off;
    // A move dropped by the 50 ms rule may have ended on another object:
    // the tick hovers what is under the pointer now.
    if (!pressTaken_) {
        const ItemRef hit = scene_.hitTest(x, y);
        // Hover changes here only when an object is under the pointer. Queued actions are dropped,
        // since they belonged to the previous object.
        if (hit && hit != scene_.hovered()) {
            pending_.clear();
            launchTimer();
            std::vector<MapAction> actions;
            if (scene_.hovered()) actions.push_back({scene_.hovered(), ActionLabel::Left, x, y});
            actions.push_back(enter(hit, x, y));
            return deliver(std::move(actions));
        }
    }
    if (!pending_.empty()) {
        auto actions = std::move(pending_);
        pending_.clear();
        return deliver(std::move(actions));
    }
    // With nothing queued, every tick over a hovered object is a Resting, which keeps a match
    // pulsing.
    if (scene_.hovered()) return deliver({{scene_.hovered(), ActionLabel::Resting, x, y}});
    return {};
}

// Actions run in order against one out. When an action throws, its exception becomes failure, the
// action is not added to delivered and later actions are not handled, while effects from earlier
// actions stay.
MapEffects MapPointer::deliver(std::vector<MapAction> actions) {
    MapEffects out;
    for (const MapAction& a : actions) {
        try {
            handle(a, out);
        } catch (...) {
            out.failure = std::current_exception();
            break;
        }
        out.delivered.push_back(a);
    }
    return out;
}

void MapPointer::handle(const MapAction& a, MapEffects& out) {
    const Viewport& v = scene_.viewport();
    const auto matches = scene_.matches();
    const std::size_t count = a.item.kind == ItemKind::Match      ? matches.size()
                              : a.item.kind == ItemKind::Amplicon ? scene_.amplicons().size()
                                                                  : 0;
    // Matches and amplicons are checked against the current run, which may have changed since the
    // action was queued. Target rows carry no index and pass. The throw becomes the delivery's
    // failure.
    if ((a.item.kind == ItemKind::Match || a.item.kind == ItemKind::Amplicon) &&
        (a.item.index < 0 || static_cast<std::size_t>(a.item.index) >= count))
        throw std::out_of_range("The map object of this action no longer exists.");
    switch (a.label) {
    case ActionLabel::Entered:
        out.hoverChanged = true;
        out.repaint = true;
        if (a.item.kind == ItemKind::Match) {
            const auto& m = matches[static_cast<std::size_t>(a.item.index)];
            out.toolTip = MatchToolTip(m);
            out.summary = MatchSummary(m);
        } else if (a.item.kind == ItemKind::Amplicon) {
            const auto& amp = scene_.amplicons()[static_cast<std::size_t>(a.item.index)];
            out.toolTip = AmpliconToolTip(amp);
            out.summary = AmpliconSummary(amp, matches);
        }
        break;
    case ActionLabel::Left:
        out.hoverChanged = true;
        out.repaint = true;
        if (a.item.kind == ItemKind::Match) scene_.setPulse(a.item.index, -1);
        if (a.item.isTargetRow()) out.toolTip = std::string();
        break;
    case ActionLabel::Resting:
        if (a.item.kind == ItemKind::Match) {
            counters_.resize(matches.size(), 0);
            const int counter = ++counters_[static_cast<std::size_t>(a.item.index)];
            // Counter 1 gives ceil(sin 0.5 × 127 + 127) = 188 and counter 3 gives 254. The clamp
            // keeps the pulse in 0..255.
            const double k = std::ceil(std::sin(counter * 0.5) * 127 + 127);
            scene_.setPulse(a.item.index, std::clamp(static_cast<int>(k), 0, 255));
            // Rows are reordered only for a match other than the last one ordered for, so
            // rowsChanged is raised once per newly rested match.
            if (scene_.orderRowsFor(a.item.index)) out.rowsChanged = true;
            out.repaint = true;
        } else if (a.item.isTargetRow() && !pressTaken_) {
            const long long p = v.positionAt(a.x);
            std::string tip = std::to_string(p);
            // GC or complexity is appended only when composition tracks are loaded and the
            // position lies inside them. Otherwise the tooltip shows the position alone.
            if (const auto* t = scene_.composition(); t && p >= 1 && p <= t->length()) {
                const CompositionValue cv = t->at(p);
                if (a.item.kind == ItemKind::GCTrack) tip += " GC " + std::to_string(cv.gc) + "%";
                if (a.item.kind == ItemKind::CXTrack) tip += " complexity " + std::to_string(cv.complexity);
            }
            out.toolTip = tip;
        }
        break;
    case ActionLabel::Clicked:
        out.repaint = true;
        if (a.item.kind == ItemKind::Match) {
            const auto& m = matches[static_cast<std::size_t>(a.item.index)];
            out.info = m.PrimerGeneralInfo;
            // targetStartMatch is 1-based; minus 1 gives the 0-based selection start, clipped by
            // withinTarget.
            out.targetSelection =
                withinTarget(m.targetStartMatch - 1LL, static_cast<long long>(m.targetSequence.size()),
                             scene_.target().length());
            out.primerUID = m.PrimerUID;
            out.matchClicked = a.item.index;
        } else if (a.item.kind == ItemKind::Amplicon) {
            // Scores are computed here if drawing has not done it yet, so AmpliconInfo sees them.
            // The dimer report is cached by the scene.
            scene_.ensureAmpliconValues(a.item.index);
            const auto& amp = scene_.amplicons()[static_cast<std::size_t>(a.item.index)];
            out.info = AmpliconInfo(amp, matches, words_) + scene_.clickDimerReport(a.item.index);
            out.targetSelection =
                withinTarget(amp.MatchStart - 1LL, std::max(0, amp.size()), scene_.target().length());
            out.product = ProductOf(amp, matches, scene_.target().text, scene_.run().circle);
            out.summary = CopyNotice(amp, words_);
            out.ampliconClicked = a.item.index;
        }
        break;
    case ActionLabel::DoubleClicked:
        if (a.item.isTargetRow()) {
            // An empty result from FeatureSelect leaves the selection alone.
            const Selection s = FeatureSelect(scene_.caseRuns(), v.positionAt(a.x));
            if (s.length > 0) out.targetSelection = s;
        }
        break;
    case ActionLabel::Dragged:
        if (a.item.isTargetRow()) {
            // The selection runs from the press point to the current x, whichever is further left.
            // With scale 10 and origin 0, a press at x 5 dragged to x 2 gives start 20 and length
            // 30; on a 40-base target the length is clamped to 20.
            const double p = downX_;
            const double x = a.x;
            long long start = x >= p ? static_cast<long long>(v.scale * p + v.origin)
                                     : static_cast<long long>(v.scale * x + v.origin);
            long long length = static_cast<long long>(v.scale * std::abs(x - p));
            const long long n = scene_.target().length();
            start = std::clamp(start, 0LL, n);
            length = std::clamp(length, 0LL, n - start);
            out.targetSelection = Selection{start, length};
            out.repaint = true;
        }
        break;
    case ActionLabel::Opened:
        break;
    }
}

} // namespace kelvora::map
