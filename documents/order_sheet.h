// Oligo order sheets for a synthesis supplier: tubes (Name, Sequence, Scale,
// Purification) or 96-well plates (Well Position, Name, Sequence), written as
// .xlsx, .csv or .tsv.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kelvora {

// Longest oligo name accepted: suppliers' order forms cut or refuse longer
// names (30 characters is the common limit of their plate and tube forms).
inline constexpr std::size_t kMaxOrderNameLength = 30;
inline constexpr int kPlateWells = 96;
// A plate with fewer oligos than this costs extra at most suppliers.
inline constexpr int kSmallPlate = 24;

enum class OrderSheetKind { Tubes, Plate };
enum class PlateFill { Column, Row }; // A1, B1, ... H1, A2 or A1, A2, ... A12, B1

struct OrderSheetOptions {
    OrderSheetKind kind = OrderSheetKind::Tubes;
    std::string scale = "25nm";
    std::string purification = "STD";
    PlateFill fill = PlateFill::Column;
};

struct OrderOligo {
    std::string name;
    std::string sequence; // as written: IUPAC codes, a lower-case 5' tail kept
};

struct OrderSheetRow {
    int plate = 0;    // from 1 (plates only)
    std::string well; // "A1".."H12" (plates only)
    std::string name;
    std::string sequence;
};

// Well of the 0-based index on a plate (index 0..95).
std::string PlateWell(int index, PlateFill fill);

// The sheet's rows in the given order; a new plate every 96 oligos. Throws
// InputError naming the row (1-based) for an empty name, a name longer than
// kMaxOrderNameLength, an empty sequence or a character outside the IUPAC
// alphabet. Blanks inside a sequence are dropped.
std::vector<OrderSheetRow> MakeOrderSheet(const std::vector<OrderOligo>& oligos,
                                          const OrderSheetOptions& options);

// "Plate N holds M oligos; suppliers charge extra for a plate with fewer than
// 24." for every such plate.
std::vector<std::string> OrderSheetWarnings(const std::vector<OrderSheetRow>& rows,
                                            const OrderSheetOptions& options);

// The sheet as text with the separator ',' (CSV, cells quoted where needed) or
// '\t'. Plates follow one another, each with its header line, separated by an
// empty line.
std::string OrderSheetText(const std::vector<OrderSheetRow>& rows, const OrderSheetOptions& options,
                           char separator);

// Writes the sheet as an .xlsx workbook (one worksheet per plate, "Plate N";
// tubes on the worksheet "Tubes") through a temporary file. Throws FileError.
void WriteOrderSheetXlsx(const std::string& path, const std::vector<OrderSheetRow>& rows,
                         const OrderSheetOptions& options);

// By the file name's extension (.xlsx, .csv or .tsv, any letter case);
// throws InputError for another one.
void WriteOrderSheet(const std::string& path, const std::vector<OrderSheetRow>& rows,
                     const OrderSheetOptions& options);

} // namespace kelvora
