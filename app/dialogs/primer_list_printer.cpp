/*
 * Prints the primer list as an HTML table, with page setup and a print preview. One
 * high-resolution QPrinter is owned for the object's lifetime, so the page setup dialog and the
 * preview share its settings. The preview asks for pages through paintRequested; render then lays
 * out html(), which holds a title and one row per record. Row order comes from the setRows
 * callback, or from the table when no callback is set.
 */
#include "app/dialogs/primer_list_printer.h"

#include "ui_support/documents/primer_list_document.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"

#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

#include <numeric>

namespace kelvora::gui {

PrimerListPrinter::PrimerListPrinter(PrimerListDocument& document, QWidget* parent)
    : QObject(parent), document_(document), parent_(parent),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // Landscape is only the starting orientation; page setup can change it, and the change
    // persists across prints.
    printer_->setPageOrientation(QPageLayout::Landscape);
}

PrimerListPrinter::~PrimerListPrinter() = default;

void PrimerListPrinter::pageSetup() {
    Guarded(QStringLiteral("Window1.PageSetup"), [this] {
        QPageSetupDialog dialog(printer_.get(), parent_);
        dialog.exec();
    });
}

void PrimerListPrinter::print() {
    Guarded(QStringLiteral("Window1.Print"), [this] {
        QPrintPreviewDialog preview(printer_.get(), parent_);
        preview.setObjectName(QStringLiteral("PrintPreview"));
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [this](QPrinter* p) { Guarded(QStringLiteral("Window1.Print"), [&] { render(*p); }); });
        preview.exec();
    });
}

QString PrimerListPrinter::html() const {
    // A set callback that returns no rows prints an empty table. Without a callback, iota fills
    // 1..count: count 3 gives {1, 2, 3}.
    std::vector<int> rows = rows_ ? rows_() : std::vector<int>();
    if (!rows_) {
        rows.resize(static_cast<std::size_t>(document_.count()));
        std::iota(rows.begin(), rows.end(), 1);
    }
    QString out;
    out += QStringLiteral("<h3>") + Tx("TPrintTitle").toHtmlEscaped() + QStringLiteral(" — ") +
           document_.listName().toHtmlEscaped() + QStringLiteral("</h3>");
    out += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>");
    for (const char* h : {"ID", "Name", "Sequence", "Owner", "L", "Q", "TM", "Comment"})
        out += QStringLiteral("<th>") + QString::fromLatin1(h) + QStringLiteral("</th>");
    out += QStringLiteral("</tr>");
    for (int row : rows) {
        // Stale row numbers outside 1..count are skipped rather than read.
        if (row < 1 || row > document_.count()) continue;
        const PrimerRecord& r = document_.record(row);
        out += QStringLiteral("<tr>");
        const std::string comment = CommentOf(r[kColDetails]);
        const std::string* cells[] = {&r[kColID],     &r[kColName], &r[kColSequence], &r[kColOwner],
                                      &r[kColLength], &r[kColNote], &r[kColTM],       &comment};
        for (const std::string* c : cells) {
            // The sequence cell is recognised by its address and set in monospace.
            const bool sequence = c == &r[kColSequence];
            out += sequence ? QStringLiteral("<td><tt>") : QStringLiteral("<td>");
            // Escaping happens before newlines become <br>, so the inserted tags are not escaped.
            out += toQ(*c).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
            out += sequence ? QStringLiteral("</tt></td>") : QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>");
    }
    out += QStringLiteral("</table>");
    return out;
}

void PrimerListPrinter::render(QPrinter& printer) const {
    QTextDocument doc;
    // A 9-point font is set as the default for the whole printed table.
    doc.setDefaultFont(QFont(QStringLiteral("Sans Serif"), 9));
    doc.setHtml(html());
    doc.print(&printer);
}

} // namespace kelvora::gui
