/*
 * Reads every row's sequence, hands the list to FindDuplicatePrimers and turns each group it
 * returns into one report line of IDs and names. The groups give 0-based positions, and the list's
 * rows start at 1, hence the + 1 throughout. It also gathers the UIDs of the rows involved.
 */
#include "app/dialogs/duplicates_command.h"

#include "documents/duplicates.h"
#include "ui_support/documents/primer_list_document.h"
#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"

#include <algorithm>

namespace kelvora::gui {

DuplicatesOutcome FindDuplicatesIn(const PrimerListDocument& document) {
    std::vector<std::string> sequences;
    // sequences[i] belongs to row i + 1.
    for (int row = 1; row <= document.count(); ++row)
        sequences.push_back(document.record(row)[kColSequence]);
    const auto groups = FindDuplicatePrimers(sequences);
    DuplicatesOutcome out;
    // With no group the outcome has only the report and no UIDs.
    if (groups.empty()) {
        out.report = Tx("TNoDuplicates");
        return out;
    }
    out.report = Tx("TDuplicatesFound");
    std::vector<int> rows;
    for (const DuplicateGroup& g : groups) {
        out.report += QLatin1Char('\n') +
                      (g.kind == DuplicateKind::Identical ? Tx("TIdentical") : Tx("TReverseComplement")) +
                      QStringLiteral(": ");
        QStringList members;
        for (int i : g.members) {
            const PrimerRecord& r = document.record(i + 1);
            QString m = toQ(r[kColID]);
            // The name is added in parentheses only when it is not empty.
            if (!r[kColName].empty()) m += QStringLiteral(" (") + toQ(r[kColName]) + QLatin1Char(')');
            members << m;
            rows.push_back(i + 1);
        }
        out.report += members.join(QStringLiteral(", "));
    }
    // A row can sit in more than one group, e.g. identical to one primer and the reverse
    // complement of another; sorting and unique keep it once, in list order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows)
        out.uids << toQ(document.record(row)[kColUID]);
    return out;
}

} // namespace kelvora::gui
