/*
 * Checks the pure helpers behind primer-list editing. These build the delete caution from a
 * template, decide which typed keys count as sequence letters, and clean typed text while keeping
 * the caret in place. They also strip field text before it is stored and derive menu enabling from
 * a WindowState snapshot. Each helper is called directly with plain values.
 */
#include "documents/list_editing.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kelvora {
namespace {

TEST(ListEditing, DeleteCautionTexts) {
    const std::string text =
        "Caution: this operation will definitively delete \\1\\ \\3\\ primer\\2\\ in the current list.";
    EXPECT_EQ(DeletePrimerCaution(text, 1, "checked"),
              "Caution: this operation will definitively delete the  checked primer in the current list.");
    EXPECT_EQ(
        DeletePrimerCaution(text, 3, "selected"),
        "Caution: this operation will definitively delete the 3  selected primers in the current list.");
}

TEST(ListEditing, SequenceKeysAndCleaning) {
    // The accepted set is the nucleotide and degenerate codes shown plus I, in either case; other
    // letters, digits, space, dash, DEL and an accented letter are rejected.
    for (char32_t c : std::u32string_view(U"ACGTMRWSYKVHDBNIacgtmrwsykvhdbni"))
        EXPECT_TRUE(IsSequenceKey(c));
    for (char32_t c : std::u32string_view(U"EFJLOPQUXZ0 -\x7f\u00e9"))
        EXPECT_FALSE(IsSequenceKey(c));
    struct Case {
        const char* text;
        int caret;
        const char* cleaned;
        int newCaret;
    };
    // The caret moves left by one for each character removed before it: "A C\nG" with the caret at
    // 5 loses two characters, so the caret ends at 3.
    const Case cases[] = {
        {"ACGT", 4, "ACGT", 4}, {"AC-GT", 3, "ACGT", 2}, // the dash before the caret goes, the caret follows
        {"acgu", 4, "acgt", 4},                          // u -> t
        {"ACiG", 3, "ACG", 2},                           // lower-case i is removed, upper-case I kept
        {"ACIG", 3, "ACIG", 3}, {"A C\nG", 5, "ACG", 3}, {"", 0, "", 0},
    };
    for (const Case& c : cases) {
        const CleanedEdit e = CleanTypedSequence(c.text, c.caret);
        EXPECT_EQ(e.text, c.cleaned) << c.text;
        EXPECT_EQ(e.caret, c.newCaret) << c.text;
    }
}

TEST(ListEditing, StoredFieldsAndLineEnds) {
    // Only the '<' characters are removed, so tags lose their opening bracket and keep the rest.
    EXPECT_EQ(StoredFieldText("a<b>c</NAME>"), "ab>c/NAME>");
    // CR, LF and a CRLF pair each count as one line end replaced by the given text, so CRLF yields
    // one space, not two.
    EXPECT_EQ(WithoutLineEnds("a\r\nb\nc\rd", ""), "abcd");
    EXPECT_EQ(WithoutLineEnds("a\r\nb\n", " "), "a b ");
}

TEST(ListEditing, EnablingRules) {
    WindowState s;
    MenuEnabling e = EnableMenuItems(s);
    EXPECT_FALSE(e.find);
    EXPECT_FALSE(e.save);
    EXPECT_FALSE(e.checkAll);
    EXPECT_TRUE(e.loadFamily);
    EXPECT_FALSE(e.hardSort);
    EXPECT_FALSE(e.findNext); // lastFound -1

    s.rowCount = s.recordCount = 3;
    s.checkedCount = 1;
    s.lastFound = 0; // a hit in the first row enables Find next
    s.unsavedChanges = true;
    s.anyFamily = true;
    e = EnableMenuItems(s);
    EXPECT_TRUE(e.find && e.checkAll && e.saveAs && e.save && e.hardSort);
    EXPECT_TRUE(e.deleteChecked && e.deleteCheckedSingular && e.testDimers && e.exportChecked &&
                e.uncheckAll);
    EXPECT_FALSE(e.runPCR); // no target
    EXPECT_TRUE(e.findNext && e.checkFound);
    EXPECT_FALSE(e.loadFamily);

    s.checkedCount = 2;
    s.targetLoaded = true;
    // With fewer rows than records, hardSort is turned off; deleteCheckedSingular needs exactly
    // one checked record.
    s.rowCount = 2; // a filter hides a record
    e = EnableMenuItems(s);
    EXPECT_FALSE(e.deleteCheckedSingular);
    EXPECT_TRUE(e.runPCR && e.designPrimers);
    EXPECT_FALSE(e.hardSort);

    // Edit items follow the focused control.
    s.focus = FocusControl::ListCell;
    s.editedColumn = 2;
    e = EnableMenuItems(s);
    EXPECT_TRUE(e.paste && e.selectAll && e.pasteComplement && e.caseCommands);
    EXPECT_FALSE(e.cut || e.copy || e.clear);
    s.editedColumn = 4;
    s.focusHasSelection = true;
    e = EnableMenuItems(s);
    EXPECT_FALSE(e.pasteComplement || e.caseCommands);
    EXPECT_TRUE(e.cut && e.copy && e.clear);
    s.focus = FocusControl::TargetField;
    s.focusHasSelection = false;
    s.focusHasText = true;
    e = EnableMenuItems(s);
    EXPECT_FALSE(e.caseCommands || e.copy);
    EXPECT_TRUE(e.selectAll && e.pasteComplement);
    s.undoAvailable = true;
    EXPECT_TRUE(EnableMenuItems(s).undo);
}

} // namespace
} // namespace kelvora
