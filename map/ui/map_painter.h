// Paints the display lists of a MapScene: the only place that knows the
// map's colours, opacities and fonts.
#pragma once

#include "map/model/map_scene.h"

#include <QColor>
#include <QFont>

class QPainter;

namespace kelvora::gui {

// The pixel font of the bases and its character width (one base per cell).
QFont MapBaseFont();
double MapBaseFontWidth();

struct MapPaintOptions {
    bool allRows = false;    // every amplicon row from the first (export), else the rows in view
    bool vectorOnly = false; // draw every shape as a shape (SVG, print), never a cached image
    QColor background = Qt::white;
    QColor highlight = QColor(0x30, 0x8c, 0xc6);
};

// Paints the map in canvas coordinates (0, 0 = the map's top left).
void PaintMapScene(QPainter& painter, map::MapScene& scene, const MapPaintOptions& options);
// A ruler of round position ticks over width pixels, height pixels tall.
void PaintRuler(QPainter& painter, const map::Viewport& view, double height);
// A scale bar of a round length at (x, y).
void PaintScaleBar(QPainter& painter, const map::Viewport& view, double x, double y);
// The legend of the row colours, laid out from (x, y) to the right; returns its width.
double PaintLegend(QPainter& painter, double x, double y);

} // namespace kelvora::gui
