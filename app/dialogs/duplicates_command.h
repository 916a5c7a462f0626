// Primers > "Find duplicate primers": primers of the open list whose
// sequences are equal or reverse complements (case and lower-case 5' tails
// ignored, degenerate codes compared as written).
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace kelvora::gui {

class PrimerListDocument;

struct DuplicatesOutcome {
    QString report;   // the text for the information panel
    QStringList uids; // UIDs of every primer in a group, in list order, each once
};

DuplicatesOutcome FindDuplicatesIn(const PrimerListDocument& document);

} // namespace kelvora::gui
