// Oligo order sheets: wells, refused rows, small-plate warnings, text form.
#include "documents/order_sheet.h"

#include "core/errors.h"
#include "support/expect_throw.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Builds n oligos named P1 to Pn, all with the same 12-base sequence, so the tests vary only the
// count and the order.
std::vector<OrderOligo> oligos(int n) {
    std::vector<OrderOligo> out;
    for (int i = 1; i <= n; ++i)
        out.push_back({std::string("P").append(std::to_string(i)), "ACGTACGTACGT"});
    return out;
}

TEST(OrderSheet, PlatesFillByColumnOrRowAndStartAgainAfter96) {
    OrderSheetOptions plate;
    plate.kind = OrderSheetKind::Plate;
    const auto byColumn = MakeOrderSheet(oligos(100), plate);
    // Each case gives an index, its plate, and its well for column fill and for row fill. For
    // example, index 12 by column is 12 / 8 = 1, giving column 2, and 12 % 8 = 4, giving row E, so
    // "E2". By row it is 12 / 12 = 1, giving row B, and 12 % 12 = 0, giving column 1, so "B1".
    // Index 96 starts plate 2 again at A1.
    const struct {
        std::size_t index;
        int plate;
        const char* column;
        const char* row;
    } cases[] = {{0, 1, "A1", "A1"},    {1, 1, "B1", "A2"},  {8, 1, "A2", "A9"}, {12, 1, "E2", "B1"},
                 {95, 1, "H12", "H12"}, {96, 2, "A1", "A1"}, {99, 2, "D1", "A4"}};
    // The same options object is reused with only the fill changed, so both sheets are plates of
    // the same kind.
    plate.fill = PlateFill::Row;
    const auto byRow = MakeOrderSheet(oligos(100), plate);
    for (const auto& c : cases) {
        EXPECT_EQ(byColumn[c.index].plate, c.plate) << c.index;
        EXPECT_EQ(byColumn[c.index].well, c.column) << c.index;
        EXPECT_EQ(byRow[c.index].well, c.row) << c.index;
    }
    // 100 oligos leave 4 on plate 2, which is below 24, so there is exactly one warning. A full 24
    // on one plate gives none, and default options give none for 3 oligos.
    EXPECT_EQ(OrderSheetWarnings(byRow, plate),
              std::vector<std::string>{
                  "Plate 2 holds 4 oligos; suppliers charge extra for a plate with fewer than 24."});
    EXPECT_TRUE(OrderSheetWarnings(MakeOrderSheet(oligos(24), plate), plate).empty());
    EXPECT_TRUE(OrderSheetWarnings(MakeOrderSheet(oligos(3), {}), {}).empty()); // tubes
}

TEST(OrderSheet, BadRowsAreRefusedByNumber) {
    const struct {
        OrderOligo oligo;
        const char* says;
    } cases[] = {
        {{"P2", "ACGTXACGT"}, "Row 2 (\"P2\") has the sequence \"ACGTXACGT\", which holds the character 'X'"},
        {{"P2", ""}, "Row 2 (\"P2\") has no sequence."},
        {{"", "ACGT"}, "Row 2 has no name"},
        {{std::string(31, 'n'), "ACGT"}, "has a name of 31 characters; order sheets accept at most 30."},
    };
    for (const auto& c : cases) {
        // Each bad oligo comes second, after one good one, so every expected message names row 2.
        auto list = oligos(1);
        list.push_back(c.oligo);
        expectThrowMessage<InputError>([&] { MakeOrderSheet(list, {}); }, c.says);
    }
    // Degenerate codes and a lower-case tail are kept; blanks go.
    auto list = oligos(1);
    // A 30-character name is the longest accepted. The blank inside the sequence is dropped, while
    // lower case and degenerate letters stay.
    list.push_back({std::string(30, 'n'), "gaattc ACGTRYKMN"});
    EXPECT_EQ(MakeOrderSheet(list, {}).back().sequence, "gaattcACGTRYKMN");
}

TEST(OrderSheet, TextSheetsQuoteAndRepeatTheHeaderPerPlate) {
    OrderSheetOptions tubes;
    const std::vector<OrderOligo> list = {{"a,b", "ACGT"}, {"q\"x", "TTGG"}};
    // A name holding a comma or a double quote is wrapped in quotes, with the inner quote doubled.
    // Tube sheets add Scale and Purification columns filled with 25nm and STD.
    EXPECT_EQ(OrderSheetText(MakeOrderSheet(list, tubes), tubes, ','),
              "Name,Sequence,Scale,Purification\n\"a,b\",ACGT,25nm,STD\n\"q\"\"x\",TTGG,25nm,STD\n");
    OrderSheetOptions plate;
    plate.kind = OrderSheetKind::Plate;
    // 97 oligos put one on plate 2. The first 33 characters are the header plus "A1\tP1", and the
    // header is repeated after a blank line before plate 2.
    const std::string text = OrderSheetText(MakeOrderSheet(oligos(97), plate), plate, '\t');
    EXPECT_EQ(text.substr(0, 33), "Well Position\tName\tSequence\nA1\tP1");
    EXPECT_NE(text.find("H12\tP96\tACGTACGTACGT\n\nWell Position\tName\tSequence\nA1\tP97\t"),
              std::string::npos);
}

} // namespace
} // namespace kelvora
