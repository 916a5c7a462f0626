// Printing the primer list: "Page setup..." and "Print..." (with a preview).
// The rows are printed in display order as a table.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QTextDocument;
class QWidget;

namespace kelvora::gui {

class PrimerListDocument;

class PrimerListPrinter : public QObject {
    Q_OBJECT
  public:
    // Record rows (1..N) in display order; empty function = table order.
    using Rows = std::function<std::vector<int>()>;
    PrimerListPrinter(PrimerListDocument& document, QWidget* parent = nullptr);
    ~PrimerListPrinter() override;

    void setRows(Rows rows) { rows_ = std::move(rows); }
    QPrinter& printer() { return *printer_; }

    void pageSetup();
    void print();
    // The page content: a title and one table row per primer (ID, name,
    // sequence, owner, length, quality, Tm, comment), HTML-escaped.
    QString html() const;
    // Lays the list out on printer (used by the preview and by tests).
    void render(QPrinter& printer) const;

  private:
    PrimerListDocument& document_;
    QWidget* parent_;
    Rows rows_;
    std::unique_ptr<QPrinter> printer_;
};

} // namespace kelvora::gui
