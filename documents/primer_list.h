// The primer list: the record table, the family table, the owner index and
// the identifier counters, with the ".kpl" file that stores them.
//
// A record is thirteen text cells (columns 0..12); columns 2..11 are stored in
// the file. Tables keep an empty row / element 0, so primers are rows 1..N.
#pragma once

#include "core/quality_parameters.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

enum PrimerColumn : int {
    kColCheck = 0,    // check box (state lives in the list view)
    kColSwatch = 1,   // colour swatch, no text
    kColSequence = 2, // SEQ
    kColID = 3,       // ID
    kColName = 4,     // NAME
    kColOwner = 5,    // OWNER
    kColLength = 6,   // L
    kColNote = 7,     // Q (GlobalNote of the quality report)
    kColTM = 8,       // TM text
    kColDetails = 9,  // details: quality report + <COMMENT>..</COMMENT>
    kColUID = 10,     // UID, seven zero-padded digits
    kColFamily = 11,  // Cat: family number, or empty
    kColSpare = 12,   // hidden sort column
};
inline constexpr int kPrimerColumnCount = 13;

using PrimerRecord = std::array<std::string, kPrimerColumnCount>;
// Column 0 the colour as "R/G/B", column 1 the label.
using FamilyRow = std::array<std::string, 2>;

struct PrimerList {
    std::vector<PrimerRecord> PrimerArray = std::vector<PrimerRecord>(1); // row 0 empty
    std::vector<FamilyRow> FamillyColors = std::vector<FamilyRow>(1);     // row 0 empty
    std::vector<std::string> OwnerIndex = std::vector<std::string>(1);    // element 0 empty
    long long LastUID = 0;
    std::string LastID = "Pr0000";
    std::string PrimerListQualityParameter; // parameters the stored quality cells were computed with

    int count() const noexcept { return static_cast<int>(PrimerArray.size()) - 1; }
};

// The quality cells of one sequence: the report as stored in the details
// column (without COMMENT) and the Tm text.
struct QualityCells {
    std::string report;
    std::string tmText;
};
using QualityFunction = std::function<QualityCells(const std::string& sequence)>;
// The program's quality evaluation (NewPrimerQuality) with these bounds.
QualityFunction StandardQuality(const QualityParameters& parameters);

// ---- Identifiers, index and record helpers ------------------------------------

std::string FormatUID(long long uid); // "0000007"
// The ID proposed for the next new primer (Pr0009 -> Pr0010, A12b -> A13b,
// no digit run -> LastUID + 1 as seven digits).
std::string NextID(const PrimerList& list);
// Appends an empty primer with the next UID and ID (updating LastUID and
// LastID); returns its row.
int NewPrimer(PrimerList& list);
// Row 1..N whose UID cell equals uid; -1 when none.
int PrimerArrayFindUID(const PrimerList& list, std::string_view uid);
// Removes row (1..N); the following rows move up.
void PrimerArrayRemoveRow(PrimerList& list, int row);
// Appends text when it is not yet in array (case-insensitive) and sorts the
// array ascending (case-insensitive); element 0 stays the empty placeholder.
void UpdateIndex(std::vector<std::string>& array, const std::string& text);
// After the ID of row was edited: appends "[duplicate ID!]" when another row
// has the same ID (case-insensitive) and, when row is the newest primer,
// makes its ID the LastID. Returns true when the ID was marked.
bool CheckEditedID(PrimerList& list, int row);
// An edited cell of the list view propagated to the table: the row is found
// by the UID of viewRow; an empty value takes the view's cell text; a new
// sequence brings its derived cells (6, 7, 8, 9) along. False when the UID is
// unknown.
bool PrimerListCell2PrimerArray(PrimerList& list, const PrimerRecord& viewRow, int column,
                                std::string value = {});
// Empties the list for a new, unsaved one (LastUID 0, LastID "Pr0000").
void ResetPrimerList(PrimerList& list);
// Sorts rows 1..N by the numeric value of their UID (stable).
void SortByUID(PrimerList& list);

// The user's comment of a details cell, "%LF%" turned back into line ends.
std::string CommentOf(std::string_view details);
// details with its COMMENT element replaced by comment (line ends written as
// "%LF%"); the element is appended when absent.
std::string WithComment(std::string_view details, std::string_view comment);
// Recomputes the quality cells (6, 7, 8, 9) of a record from its sequence,
// keeping the comment.
void UpdateQuality(PrimerRecord& record, const QualityFunction& quality);

// ---- File --------------------------------------------------------------------

struct ListMessage {
    std::string key;  // keyed text of the message
    std::string text; // English text, placeholders filled in
};

enum class PrimerListLoadStatus {
    Loaded,    // the list was replaced by the file's content
    OldFormat, // refused: older than 1.5.0 or no version (re-import it)
    TooRecent, // refused: written by a newer program
    Failed,    // refused: a record cut short (named in the message), or an unexpected failure
};

struct PrimerListLoadResult {
    PrimerListLoadStatus status = PrimerListLoadStatus::Failed;
    int version = 0;                   // version number without its dots (211 for 2.1.1)
    bool sortedByUID = false;          // file older than 1.6.2: rows sorted by UID
    bool qualityRecomputed = false;    // stored parameters differed: every row recomputed
    bool changed = false;              // the document must be marked changed
    std::vector<ListMessage> messages; // to show, in order (refusal, advice, notice)
};

// Loads the text of a ".kpl" file into list, recomputing the quality cells
// with NewPrimerQuality when the file's parameter string differs from
// QualityparametersAsString(current).
PrimerListLoadResult LoadPrimerList(std::string_view content, std::string_view fileName,
                                    const QualityParameters& current, PrimerList& list);
// On refusal or failure list is left exactly as it was; fileName is used in
// messages only.
// The same with the parameter string in force and the evaluation given
// explicitly; an empty quality function never recomputes (the cells are kept
// as stored).
PrimerListLoadResult LoadPrimerList(std::string_view content, std::string_view fileName,
                                    const std::string& currentParameters, const QualityFunction& quality,
                                    PrimerList& list);

// The whole ".kpl" text of list, written with the given parameter string.
std::string PrimerListText(const PrimerList& list, std::string_view parameters);
// Writes list to path (".kpl" appended when the name does not end with it in
// any letter case) through a temporary file; returns the path written.
// Throws FileError ("The file can't be saved." for an empty path); the old
// file is then left intact.
std::string SavePrimerList(const PrimerList& list, const std::string& path, std::string_view parameters);
// Saved with the parameter string of these bounds.
std::string SavePrimerList(const PrimerList& list, const std::string& path, const QualityParameters& current);

} // namespace kelvora
