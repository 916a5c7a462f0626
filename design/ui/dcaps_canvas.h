// The drawing of the selected dCAPS result (InfoCanvas) and the small gel of
// its predicted bands. The canvas keeps the picture of its last drawing
// (myPicture) for Copy and Save as PNG/SVG.
#pragma once

#include "design/dcaps.h"
#include "design/dcaps_bands.h"
#include "design/dcaps_drawing.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace kelvora::gui {

class DcapsCanvas : public QWidget {
    Q_OBJECT
  public:
    explicit DcapsCanvas(QWidget* parent = nullptr);

    // The result to draw (nothing when empty), with the length of the target
    // it was computed on.
    void setResult(std::optional<dCAPS_result> result, const DcapsRow& row, int targetLength);
    bool hasResult() const { return result_.has_value(); }
    // The layout for the current size (empty without a result).
    DcapsPicture picture() const;
    // The last drawing, the canvas's size.
    const QImage& myPicture() const { return picture_; }
    // The drawing at the widget's size (as shown), and the whole drawing
    // (what the copy and the saved picture hold: nothing cut at the edges).
    QImage render() const;
    QImage renderWhole() const;
    QRectF drawingBounds() const;
    void copyPicture() const;
    // Writes the drawing as PNG, or as SVG when the name ends in ".svg".
    // Throws FileError when the file cannot be written.
    void savePicture(const QString& path) const;

    static QFont fontOf(const DrawFont& font);
    static double measure(std::string_view text, const DrawFont& font);

  signals:
    void saveRequested();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void paintOn(QPainter& painter) const;

    std::optional<dCAPS_result> result_;
    DcapsRow row_{};
    int targetLength_ = 0;
    QImage picture_;
};

// Lanes WT, MUT and HET with their bands on a logarithmic size scale.
class GelView : public QWidget {
    Q_OBJECT
  public:
    explicit GelView(QWidget* parent = nullptr);
    void setBands(std::optional<GenotypeBands> bands);
    const std::optional<GenotypeBands>& bands() const { return bands_; }
    // Vertical position of a band of size bases in a gel of height h.
    static double bandY(int size, double h);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::optional<GenotypeBands> bands_;
};

} // namespace kelvora::gui
