/*
 * Derives the primer list window's menu enabling from a WindowState snapshot. It also holds the
 * text rules the window applies to the delete warning, typed sequence keys, stored fields and
 * pasted line ends. Each function reads only its arguments and returns a new value.
 */
#include "documents/list_editing.h"

#include <string>

namespace kelvora {

MenuEnabling EnableMenuItems(const WindowState& s) {
    MenuEnabling e;
    const bool hasRows = s.rowCount > 0;
    const bool checked = s.checkedCount > 0;

    // The edit commands depend on which control has focus. ListBox and Other leave all of them
    // off.
    switch (s.focus) {
    case FocusControl::ListCell: {
        e.cut = e.copy = e.clear = s.focusHasSelection;
        e.paste = e.selectAll = true;
        // Case commands and paste-complement are offered in a list cell only when the edited
        // column is 2.
        const bool sequence = s.editedColumn == 2;
        e.caseCommands = e.pasteComplement = sequence;
        break;
    }
    case FocusControl::TargetField:
        e.caseCommands = s.focusHasSelection && !s.focusReadOnly;
        e.pasteComplement = !s.focusReadOnly;
        // TargetField sets its two extra commands, then shares the text field rules below. The
        // filter, comment and info fields keep those two commands off.
        [[fallthrough]];
    case FocusControl::FilterBox:
    case FocusControl::CommentField:
    case FocusControl::InfoField:
        e.selectAll = s.focusHasText;
        e.copy = s.focusHasSelection;
        e.cut = e.clear = s.focusHasSelection && !s.focusReadOnly;
        e.paste = !s.focusReadOnly;
        break;
    case FocusControl::ListBox:
    case FocusControl::Other:
        break;
    }
    e.undo = s.undoAvailable;

    e.find = s.targetLoaded || hasRows;
    e.findNext = e.checkFound = s.lastFound >= 0;
    e.designPrimers = s.targetLoaded;
    e.checkAll = e.checkNonDeg = e.saveAs = hasRows;
    e.multiSort = s.rowCount > 1;
    e.deleteChecked = e.exportChecked = e.uncheckAll = e.testDimers = checked;
    e.deleteCheckedSingular = s.checkedCount == 1;
    e.runPCR = checked && s.targetLoaded;
    e.save = s.unsavedChanges;
    e.loadFamily = !s.anyFamily;
    // Enabled only when every record is shown. For example, a filter showing 3 of 10 records
    // disables it.
    e.hardSort = s.rowCount == s.recordCount && hasRows;
    e.deleteSelected = s.selectedCount > 0;
    return e;
}

std::string DeletePrimerCaution(std::string_view text, int rows, std::string_view which) {
    const std::string one = rows == 1 ? "the " : "the " + std::to_string(rows) + " ";
    const std::string plural = rows == 1 ? "" : "s";
    std::string out(text);
    auto replaceAll = [&out](std::string_view from, std::string_view to) {
        // The search resumes after the inserted text, so a replacement that contains a placeholder
        // is not expanded again.
        for (std::size_t p = out.find(from); p != std::string::npos; p = out.find(from, p + to.size()))
            out.replace(p, from.size(), to);
    };
    replaceAll("\\1\\", one);
    replaceAll("\\2\\", plural);
    replaceAll("\\3\\", which);
    return out;
}

bool IsSequenceKey(char32_t c) {
    static constexpr std::string_view keys = "ACGTMRWSYKVHDBNI";
    // Only ASCII lowercase letters are folded. The c < 128 test comes before narrowing to char, so
    // a wide character whose low byte equals a letter is refused.
    if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
    return c < 128 && keys.find(static_cast<char>(c)) != std::string_view::npos;
}

CleanedEdit CleanTypedSequence(std::string_view text, int caret) {
    static constexpr std::string_view kept = "ACGTMRWSYKVHDBNIacgtmrwsykvhdbn";
    CleanedEdit out;
    out.text.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // U is turned into T before the kept test, so "u" survives as "t".
        if (c == 'u')
            c = 't';
        else if (c == 'U')
            c = 'T';
        const bool keep = kept.find(c) != std::string_view::npos;
        if (keep) out.text += c;
        // The caret counts the kept characters before its old place. For example, "AxCG" with the
        // caret at 3 gives "ACG" with the caret at 2.
        if (static_cast<int>(i) < caret && keep) ++out.caret;
    }
    return out;
}

std::string StoredFieldText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '<') out += c;
    return out;
}

std::string WithoutLineEnds(std::string_view text, std::string_view replacement) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // CRLF counts as one line end and gets one replacement. For example, "a\r\nb" with " "
            // gives "a b", not "a  b".
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += replacement;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace kelvora
