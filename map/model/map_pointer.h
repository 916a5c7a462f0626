// From pointer activity to what the map does: hover, click, double click,
// drag selection, the 100 ms timer and the pulse of a hovered match. The
// clock is injected (microseconds), so tests replay exact sequences.
//
// Every call answers with the effects the window must apply; the map's own
// state (hover, selection, rows, pulse) is changed in the scene.
#pragma once

#include "map/model/map_scene.h"
#include "map/model/map_texts.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace kelvora::map {

// What an action record says happened (SGAction labels).
enum class ActionLabel : int {
    Entered = 0,
    Left = 1,
    Resting = 2,
    Clicked = 3,
    Opened = 4,
    DoubleClicked = 5,
    Dragged = 6
};

struct MapAction {
    ItemRef item;
    ActionLabel label = ActionLabel::Resting;
    double x = 0, y = 0;
};

struct MapEffects {
    bool repaint = false;
    std::optional<std::string> toolTip;       // show at the pointer; "" hides it
    std::optional<std::string> summary;       // the one-line summary under the map (InfoClipboard)
    std::optional<std::string> info;          // text for the information panel
    std::optional<Selection> targetSelection; // select this in the target field (and on the map)
    std::optional<std::string> primerUID;     // select this primer's row in the list
    std::optional<int> matchClicked;
    std::optional<int> ampliconClicked;
    std::optional<StyledText> product; // copy to the clipboard (styled and plain)
    bool contextMenu = false;          // the map's contextual menu (target rows)
    bool hoverChanged = false;
    bool rowsChanged = false;         // row order or offset changed
    std::vector<MapAction> delivered; // the actions handled, in order (for tests and logs)
    // A failure while handling an action: the window reports it; the actions
    // after it in the same delivery were not handled.
    std::exception_ptr failure;

    void merge(MapEffects&& other);
};

class MapPointer {
  public:
    static constexpr std::int64_t kMoveIntervalUs = 50'000; // moves closer than this are ignored
    static constexpr std::int64_t kTimerUs = 100'000;       // period of the action timer
    static constexpr std::int64_t kDoubleClickUs = 500'000; // 30 ticks of 1/60 s

    enum class Timer { Off, Once, Repeating };

    explicit MapPointer(MapScene& scene, MapWords words = {}) : scene_(scene), words_(std::move(words)) {}

    MapEffects move(double x, double y, std::int64_t nowUs, bool buttonDown = false);
    // A press acts on what is under the pointer: on empty space it only
    // unselects (no copy, no info) and no drag follows.
    MapEffects press(double x, double y, std::int64_t nowUs, bool secondary = false);
    // x is clamped to the map's width, so a drag never selects past the target.
    MapEffects drag(double x, double y);
    MapEffects release();
    MapEffects leave();
    // The timer fired; (x, y) is the pointer's current position on the map.
    MapEffects timer(double x, double y);
    Timer timerState() const noexcept { return timer_; }
    // Forgets hover, press and counters (new target or run).
    void reset();
    bool buttonDown() const noexcept { return pressTaken_; }

  private:
    MapEffects deliver(std::vector<MapAction> actions);
    void handle(const MapAction& action, MapEffects& out);
    void launchTimer() { timer_ = Timer::Repeating; }
    MapAction enter(ItemRef item, double x, double y);

    MapScene& scene_;
    MapWords words_;
    std::vector<MapAction> pending_;
    Timer timer_ = Timer::Off;
    std::optional<std::int64_t> lastMove_;
    std::optional<std::int64_t> lastDown_;
    double downX_ = 0, downY_ = 0;
    double lastDragX_ = -1e300, lastDragY_ = -1e300;
    bool pressTaken_ = false;
    std::vector<int> counters_; // per match: resting reports delivered (drives its pulse)
};

} // namespace kelvora::map
