/*
 * Checks the primer-design field rules. Each field's allowed range depends on the target length,
 * and typed text is clamped into that range. The checks also name every field of a broken relation
 * among the forward and reverse windows and the amplicon sizes. Further tests cover window setup
 * from a selected box or margin, and writing the result table as text or a file whose separator
 * follows its extension. In the parameters, 0 stands for an empty field.
 */
#include "design/design_fields.h"

#include "core/file_io.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <utility>

using namespace kelvora;
using F = DesignField;

// Position and amplicon-size fields reach up to the target length, 7477 here.
TEST(DesignFields, RangesFollowTheTargetLength) {
    struct Row {
        F field;
        DesignRange want;
    } rows[] = {{F::Lmin, {17, 25}},     {F::Lmax, {17, 30}},   {F::dTM, {0, 50}},
                {F::Qmin, {50, 100}},    {F::Npairs, {1, 999}}, {F::GCclamp, {0, 2}},
                {F::xFmin, {1, 7477}},   {F::xBmax, {1, 7477}}, {F::LAmpMin, {20, 7477}},
                {F::LAmpMax, {20, 7477}}};
    for (const auto& r : rows)
        EXPECT_EQ(DesignFieldRange(r.field, 7477), r.want) << static_cast<int>(r.field);
}

TEST(DesignFields, ClampingKeepsEmptyFieldsEmpty) {
    struct Row {
        const char* text;
        DesignRange range;
        std::optional<int> want;
    } rows[] = {
        {"", {1, 999}, std::nullopt}, // an emptied "pairs" field stores nothing (not 0)
        {"0", {1, 999}, 1},           // below the minimum
        {"1500", {1, 999}, 999},      // above the maximum
        {"24", {17, 30}, 24},         {"99999999999999", {17, 30}, 30}, // no overflow
        {"30", {20, 10}, 20},                                           // emptied target: max first, then min
    };
    // Text that is empty gives no value; any number is clamped into the range.
    for (const auto& r : rows)
        EXPECT_EQ(ClampedFieldValue(r.text, r.range), r.want) << r.text;
}

TEST(DesignFields, ConflictsNameEveryFieldOfAFailedRelation) {
    // Fields passed as 0 count as empty and take part in no relation.
    auto make = [](int xFmin, int xFmax, int xBmin, int xBmax, int aMin, int aMax) {
        DesignParameters p;
        p.xFmin = xFmin;
        p.xFmax = xFmax;
        p.xBmin = xBmin;
        p.xBmax = xBmax;
        p.LAmpMin = aMin;
        p.LAmpMax = aMax;
        return p;
    };
    struct Row {
        const char* name;
        DesignParameters p;
        std::vector<F> want;
    } rows[] = {
        {"all empty", make(0, 0, 0, 0, 0, 0), {}},
        {"consistent", make(1, 100, 150, 400, 100, 300), {}},
        {"forward window reversed", make(500, 100, 0, 0, 0, 0), {F::xFmin, F::xFmax}},
        {"forward max past reverse min + 1", make(0, 502, 500, 0, 0, 0), {F::xFmax, F::xBmin}},
        // 300 < 1000 - 100 + 1: the smallest amplicon cannot reach the windows' gap
        {"amplicon below the gap", make(0, 100, 1000, 0, 300, 0), {F::xFmax, F::xBmin, F::LAmpMin}},
        // 400 > 300 - 1 + 1
        {"largest amplicon beyond the windows", make(1, 0, 0, 300, 0, 400), {F::xFmin, F::xBmax, F::LAmpMax}},
        {"sizes reversed", make(0, 0, 0, 0, 300, 200), {F::LAmpMin, F::LAmpMax}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ConflictingDesignFields(r.p), r.want) << r.name;
}

// Box near the start traced: s = 99, n = 50, M = 100, L = 1000 gives xFmin = max(1, 0) = 1, xFmax
// = 100, xBmin = 149, xBmax = min(249, 1000) = 249, LAmpMin = 1000, LAmpMax = 2 x 100 + 50 = 250.
TEST(DesignFields, AmplifyTheSelectedRegion) {
    struct Row {
        const char* name;
        bool margin;
        int s, n, M, L;
        AmplifyWindows want;
    } rows[] = {
        // box: xFmax = s+1, xFmin = max(1, s+1-M), xBmin = s+n, xBmax = min(xBmin+M, L), LAmpMin = L, LAmpMax
        // = 2M+n
        {"box, near the start", false, 99, 50, 100, 1000, {1, 100, 149, 249, 1000, 250}},
        {"box, near the end", false, 900, 80, 50, 1000, {851, 901, 980, 1000, 1000, 180}},
        // margin: xFmax = s, xFmin = max(1, s-M), LAmpMin = n
        {"margin, near the start", true, 99, 50, 100, 1000, {1, 99, 149, 249, 50, 250}},
        {"margin, inside", true, 400, 30, 60, 1000, {340, 400, 430, 490, 30, 150}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.margin ? AmplifyFromMargin(r.s, r.n, r.M, r.L) : AmplifyFromBox(r.s, r.n, r.M, r.L),
                  r.want)
            << r.name;

    // The box writes the target length as smallest amplicon; the search's
    // completion brings it down to the larger of the selection and 20.
    for (const int n : {50, 5}) {
        // For n = 5 the box still writes 1000 as the smallest amplicon, and completion lowers it
        // to max(5, 20) = 20.
        const AmplifyWindows w = AmplifyFromBox(99, n, 100, 1000);
        DesignParameters p;
        p.xFmin = w.xFmin;
        p.xFmax = w.xFmax;
        p.xBmin = w.xBmin;
        p.xBmax = w.xBmax;
        p.LAmpMin = w.LAmpMin;
        p.LAmpMax = w.LAmpMax;
        CompleteDesignWindows(p, 1000);
        EXPECT_EQ(p.LAmpMin, std::max(n, 20)) << n;
    }
}

TEST(DesignFields, TableTextAndExportSeparators) {
    DesignPair pair;
    pair.forward = {"ACGTACGTACGTACGTACG", 10, 90, 55};
    pair.reverse = {"TTGCAGGCATTGCAGGCAT", 200, 95, 56};
    pair.size = 191;
    pair.score = 88;
    // The pair's third value prints under Q and its fourth under TM; the Products column appears
    // only when counts are given.
    EXPECT_EQ(DesignTableText({pair}, {}, ';'),
              "Forward primer;Pos;TM;Q;Reverse primer;Pos;TM;Q;Size;Score\n"
              "ACGTACGTACGTACGTACG;10;55;90;TTGCAGGCATTGCAGGCAT;200;56;95;191;88\n");
    // A count of -1 leaves its Products cell empty.
    EXPECT_EQ(DesignTableText({pair, pair}, {1, -1}, '\t'),
              "Forward primer\tPos\tTM\tQ\tReverse primer\tPos\tTM\tQ\tSize\tScore\tProducts\n"
              "ACGTACGTACGTACGTACG\t10\t55\t90\tTTGCAGGCATTGCAGGCAT\t200\t56\t95\t191\t88\t1\n"
              "ACGTACGTACGTACGTACG\t10\t55\t90\tTTGCAGGCATTGCAGGCAT\t200\t56\t95\t191\t88\t\n");

    const test::TempFolder dir;
    // The separator follows the extension regardless of case: .tsv and .xls give tabs, while .CSV
    // and a missing extension give semicolons.
    for (const auto& [name, sep] : {std::pair{"a.tsv", '\t'}, {"a.CSV", ';'}, {"a.xls", '\t'}, {"a", ';'}}) {
        const std::string path = dir.file(name);
        ExportDesignTable(path, {pair}, {2});
        EXPECT_EQ(readWholeFile(path), DesignTableText({pair}, {2}, sep)) << name;
    }
}

TEST(DesignFields, AddedPrimerComment) {
    // The date, version and target name are joined into one line; a fourth argument is added on a
    // new line.
    EXPECT_EQ(DesignedPrimerComment("12/13/26", "2.1.1", "ECOLAC"),
              "12/13/26: Primer designed with Kelvora version 2.1.1 against ECOLAC");
    EXPECT_EQ(DesignedPrimerComment("12/13/26", "2.1.1", "lambda", "dCAPS primer"),
              "12/13/26: Primer designed with Kelvora version 2.1.1 against lambda\ndCAPS primer");
}
