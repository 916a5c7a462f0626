// The genome overview drawn: one row a record (its name and length at the
// left, its bar scaled to the longest record), the amplicons above the bar and
// the matches below it. A record with many marks shows their density (counts
// per pixel column, shaded) instead of one mark each, so a genome-scale run
// draws as fast as a small one. The arithmetic lives in
// map/model/genome_overview.h; this view draws and forwards the pointer.
#pragma once

#include "map/model/genome_overview.h"
#include "ui_support/documents/genome_document.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

namespace kelvora::gui {

class GenomeOverviewView : public QWidget {
    Q_OBJECT
  public:
    explicit GenomeOverviewView(QWidget* parent = nullptr);

    void setRun(std::shared_ptr<const GenomeRun> run);
    // Highlights an amplicon (index in the run's amplicons; -1: none).
    void setCurrentAmplicon(std::ptrdiff_t amplicon);

    const map::OverviewGeometry& geometry() const { return geometry_; }
    // Whether the record's amplicons (matches) are drawn as a density.
    bool ampliconsAsDensity(std::size_t record) const;
    bool matchesAsDensity(std::size_t record) const;
    // The amplicon drawn nearest to a point (-1: none), and the tool tip there.
    std::ptrdiff_t ampliconAt(const QPoint& point) const;
    QString toolTipAt(const QPoint& point) const;
    // The centre of an amplicon's mark (for tests and automation).
    QPoint ampliconPoint(std::size_t amplicon) const;

    QSize sizeHint() const override;

  signals:
    void ampliconClicked(std::size_t amplicon);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    struct RecordMarks {
        std::vector<std::size_t> amplicons; // indexes in the run's amplicons
        std::vector<map::Span> ampliconSpans, matchSpans;
        std::vector<std::uint32_t> ampliconBins, matchBins; // per column, when drawn as a density
    };
    void rebin();
    int ampliconTop(std::size_t record) const;
    int matchTop(std::size_t record) const;

    std::shared_ptr<const GenomeRun> run_;
    std::vector<RecordMarks> records_;
    map::OverviewGeometry geometry_;
    std::uint32_t largestAmpliconBin_ = 0, largestMatchBin_ = 0;
    std::ptrdiff_t current_ = -1;
};

} // namespace kelvora::gui
