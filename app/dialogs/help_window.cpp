/*
 * Shows the program's short guide in a read-only text browser inside a dialog. The HTML is built
 * by the static guideHtml, so the guide text can also be had without opening the window. The
 * browser takes the window title as its accessible name.
 */
#include "app/dialogs/help_window.h"

#include "ui_support/keyed_texts.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace kelvora::gui {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(Tx("MKelvoraHelp"));
    auto* layout = new QVBoxLayout(this);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpText"));
    browser_->setAccessibleName(windowTitle());
    // Clicked links are not handed to the system's browser.
    browser_->setOpenExternalLinks(false);
    // The guide is set once, when the window is built.
    browser_->setHtml(guideHtml());
    layout->addWidget(browser_);
    // The window opens at 640 by 620 pixels, and the user can resize it.
    resize(640, 620);
}

QString HelpWindow::guideHtml() {
    // A raw string, so the quotes and the apostrophes in 3' and 5' need no escaping. The > of menu
    // paths is written as &gt; because the text is parsed as HTML, and each section is a heading
    // followed by an unordered list.
    return QStringLiteral(R"(<h2>Kelvora in a few steps</h2>
<h3>Keep a primer list</h3>
<ul>
<li><b>File &gt; New primer list</b> (Ctrl+N) starts a list; <b>Open &gt; a primer list...</b> (Ctrl+Shift+O) opens a <i>.kpl</i> file. The button above the list shows the list's name and its recent lists; the radio button beside it makes the open list the one opened at start-up.</li>
<li><b>Primers &gt; Add a primer</b> (Ctrl+L) adds a row and opens its sequence for typing. The length, the quality note and the Tm are computed on every keystroke. Lower-case letters at the 5' end are a tail: they are left out of the Tm and GC.</li>
<li>Double-click a cell to edit the sequence, the ID or the name; the owner cell offers the owners already used. The comment of the selected primer is typed in the information panel.</li>
<li>Tick the check boxes of the primers you want to work with: <b>Check all primers</b> (Ctrl+Shift+A), <b>Check all non deg. primers</b>, <b>Uncheck all primers</b>. <b>Delete the checked primers…</b> removes them.</li>
<li><b>Save primer list</b> (Ctrl+S). A list on a shared folder is locked while you edit it; others open it read-only.</li>
</ul>
<h3>Find, sort and colour</h3>
<ul>
<li>Type into the filter box above the list to show only the primers that contain the text; its menu chooses the field (sequences, IDs, names, owners, comments).</li>
<li><b>Edit &gt; Find...</b> (Ctrl+F) selects matching primers, <b>Find next</b> (Ctrl+G) goes on, and <b>Primers &gt; Check found primers</b> ticks them.</li>
<li>Click a column header to sort; <b>Sort using multiple criteria...</b> sorts by up to three columns; <b>Define as creation order...</b> makes the shown order the list's own.</li>
<li>Double-click a primer's colour swatch to give it a family; the colour-codes window adds families and edits their colours and labels. <b>Load family codes from another primer list...</b> reuses another list's palette.</li>
<li><b>Primers &gt; Find duplicate primers</b> selects primers with the same sequence or with reverse-complement sequences.</li>
</ul>
<h3>Check primers</h3>
<ul>
<li>Select a primer to see its Tm, GC content, 3'-end stability, complexity and self-dimers in the information panel.</li>
<li><b>PCR &gt; Test for dimers</b> reports the 3'-end dimers of up to 20 checked primers; <b>Dimer matrix...</b> scores every ordered pair of any number of checked primers, coloured above the dimer threshold; click a cell for its report.</li>
<li>Open a target sequence (Ctrl+O; GenBank, EMBL, GCG, FASTA, plain text, DNA Strider), check primers and <b>Run PCR</b> (Ctrl+R): matches and predicted amplicons appear on the map. The <b>Amplicon max length</b> field (4000 bases at first; it remembers your last value) limits the amplicons listed; an empty field means no limit. Check <b>Circular</b> for a plasmid: a forward primer near the end then pairs with a reverse primer near the start, and the product across the origin is drawn in two pieces (GenBank and EMBL files marked circular open checked).</li>
</ul>
<h3>Exchange and print</h3>
<ul>
<li><b>File &gt; Import a list...</b> reads tab- or semicolon-separated text (choose and order the columns); <b>Primers &gt; Export checked primer...</b> writes the checked primers (".xls": tabs, otherwise semicolons).</li>
<li><b>File &gt; Page setup...</b> and <b>Print...</b> (Ctrl+P) print the primer list as shown, after a preview.</li>
</ul>
<h3>Preferences</h3>
<ul>
<li><b>Edit &gt; Preferences</b> (Ctrl+,) sets the GC and Tm ranges of a good primer, the degeneracy limit, the match preset of the virtual PCR, your own menu shortcuts, and checks for a newer version when you ask.</li>
</ul>)");
}

} // namespace kelvora::gui
