// The sequence map widget of the main window's target panel.
//
// ---- API (stable; the target panel builds on it) ---------------------------
//   SequenceMapView(QWidget* parent = nullptr)
//   setTarget(const TargetState&)                 new target: whole view, run, composition and selection
//   cleared setTarget(std::shared_ptr<const TargetState>) the same without copying the text
//   setTarget(std::shared_ptr<const TargetState>, bool keepView)
//                                                 keepView: an edit of the target; scale and origin stay
//                                                 (the map only redraws), run, composition, selection cleared
//   setComposition(std::shared_ptr<const map::CompositionTracks>)
//                                                 tracks of the current target (built on the runner with
//                                                 map::CompositionTracks::Build(upper, generation,
//                                                 &control)); ignored for another generation; nullptr = not
//                                                 ready
//   setRun(map::MapRun)                           matches (MatchesOf(queue) copied), amplicons
//                                                 (CreateAmplicons), family colours, strong cut-off, scoring
//                                                 tables, quality, target generation (ignored when stale).
//                                                 Amplicon TA and score are computed lazily for the rows in
//                                                 view.
//   clearRun()
//   setQualityParameters(const QualityParameters&) GC bounds of the track and the selection label
//   zoom(int mode)                                1 in, -1 out, 2 bases, -2 whole target, 0 redraw
//   zoomIn() zoomOut() zoomToBases() zoomWhole() restoreView()
//   canZoomIn() canZoomOut() viewport()
//   setSelection(qint64 start0, qint64 length)    the target field's selection (0-based start)
//   selection() -> map::Selection
//   selectionDescription() -> QString             the selection label's text ("No selection", ...)
//   findInTarget(text, restart, bothStrands) -> map::FindResult   (the caller selects / shows the message)
//   selectMatch(int) selectAmplicon(int)          select an object (as the amplicon table does)
//   scene()                                       read access to the model (matches, amplicons, rows)
//   canvas()                                      the painted widget (object name "wMapCanvas")
//   paintMap(QPainter&, QSize, bool allRows)      paints the map (export, print, benchmarks)
// Signals (texts come from the model):
//   matchClicked(int match)                       a click on match `match` (index into run().matches)
//   ampliconClicked(int amplicon)                 a click on an amplicon (its product is already copied)
//   selectionChanged(qint64 start0, qint64 length) the map selected target text (drag, double click,
//                                                 click on a match or an amplicon): the field follows
//   hoverChanged(QString summary)                 the one-line summary (InfoClipboard); also the copy notice
//   infoRequested(QString text)                   text for the information panel (WriteInfo)
//   primerRequested(QString uid)                  select this primer's row in the list
//   originRequested(qint64 start0)                "Set origin ..." chosen in the map's menu; the owner
//                                                 applies map::SetOrigin to the target
//   viewChanged()                                 scale or origin changed (zoom buttons' enabling)
// Wiring in the target panel (example):
//   run.matches.assign(r.matches().begin(), r.matches().end()); run.amplicons = r.amplicons.amplicons;
//   run.strongCutOff = r.run.preset.StrongCutOff; run.tables = PresetScoringTables(r.run.preset);
//   run.quality = quality; run.generation = r.generation; run.matchColors = {family colour of each match};
//   hoverChanged -> InfoClipboard label; infoRequested -> ctx.writeInfo; primerRequested -> ctx.selectPrimer;
//   selectionChanged -> the field's selection (and the selection label from selectionDescription());
//   the field's selection -> setSelection; originRequested(s) -> map::SetOrigin(text, s, selection), then
//   TargetDocument::setTarget with the rotated text.
// Free functions (menu File > "Export graphic view..." and "Print..."):
//   ExportMapSvg(view, path) / ExportMapPng(view, path) -> bool   all amplicon rows, with a scale bar
//   PrintMap(view, QPrinter&)
#pragma once

#include "map/model/map_pointer.h"
#include "map/model/map_scene.h"
#include "map/ui/map_canvas.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>

class QKeyEvent;
class QPainter;
class QPrinter;
class QWheelEvent;
class QScrollBar;
class QToolButton;
class QLabel;

namespace kelvora::gui {

class SequenceMapView : public QWidget, public MapCanvasHost {
    Q_OBJECT
  public:
    explicit SequenceMapView(QWidget* parent = nullptr);
    ~SequenceMapView() override;

    void setTarget(const TargetState& target);
    void setTarget(std::shared_ptr<const TargetState> target);
    void setTarget(std::shared_ptr<const TargetState> target, bool keepView);
    void setComposition(std::shared_ptr<const map::CompositionTracks> tracks);
    void setRun(map::MapRun run);
    void clearRun();
    void setQualityParameters(const QualityParameters& quality);

    void zoom(int mode);
    void zoomIn() { zoom(1); }
    void zoomOut() { zoom(-1); }
    void zoomToBases() { zoom(2); }
    void zoomWhole() { zoom(-2); }
    void restoreView();
    bool canZoomIn() const;
    bool canZoomOut() const;
    const map::Viewport& viewport() const;

    void setSelection(qint64 start0, qint64 length);
    map::Selection selection() const;
    QString selectionDescription() const;
    map::FindResult findInTarget(const QString& text, bool restart, bool bothStrands);

    void selectMatch(int match);
    void selectAmplicon(int amplicon);

    map::MapScene& scene() override { return *scene_; }
    const map::MapScene& scene() const { return *scene_; }
    MapCanvas* canvas() const { return canvas_; }
    map::MapPointer& pointer() { return *pointer_; }

    // Paints the map at size (the canvas's own layout when size is its size);
    // allRows paints every amplicon row from the top (export, print).
    void paintMap(QPainter& painter, QSize size, bool allRows) override;
    // Height needed to show every amplicon row.
    int fullHeight() const;

    // Clicks an item as the pointer would (accessibility's press action, tests).
    void activateItem(map::ItemRef item) override;
    // Tab: selects the next (or previous) match in position order and brings it into view.
    void walkMatches(bool forward) override;

  signals:
    void matchClicked(int match);
    void ampliconClicked(int amplicon);
    void selectionChanged(qint64 start0, qint64 length);
    void hoverChanged(const QString& summary);
    void infoRequested(const QString& text);
    void primerRequested(const QString& uid);
    void originRequested(qint64 start0);
    void viewChanged();

  private:
    void applyViewport(const map::Viewport& view);
    void apply(map::MapEffects effects);
    void syncTimer();
    void syncScrollBars();
    // MapCanvasHost: the canvas's events.
    void canvasResized() override;
    void pointerMoved(double x, double y, bool down) override;
    void pointerPressed(double x, double y, bool rightButton) override;
    void pointerReleased() override;
    void pointerLeft() override;
    void showContextMenu(const QPoint& globalPos);
    void showPointerPosition(double x);
    void wheel(QWheelEvent* event) override;
    bool key(QKeyEvent* event) override;
    void copyProduct(const map::StyledText& product);
    void afterRunChange();
    qint64 nowUs() const { return clock_.nsecsElapsed() / 1000; }

    std::unique_ptr<map::MapScene> scene_;
    std::unique_ptr<map::MapPointer> pointer_;
    MapCanvas* canvas_ = nullptr;
    QScrollBar* hScroll_ = nullptr;
    QScrollBar* vScroll_ = nullptr;
    QToolButton* zoomInButton_ = nullptr;
    QToolButton* zoomOutButton_ = nullptr;
    QToolButton* basesButton_ = nullptr;
    QToolButton* restoreButton_ = nullptr;
    QLabel* positionLabel_ = nullptr;
    QWidget* ruler_ = nullptr;
    QTimer actionTimer_;
    QElapsedTimer clock_;
    long long findPosition_ = 0;
    bool settingScroll_ = false;
};

// Writes the map (every amplicon row, with a scale bar) as SVG, or as PNG at
// twice the pixel size. False when the file could not be written.
bool ExportMapSvg(SequenceMapView& view, const QString& path);
bool ExportMapPng(SequenceMapView& view, const QString& path);
void PrintMap(SequenceMapView& view, QPrinter& printer);

} // namespace kelvora::gui
