// The work of one pair design run on the background runner: the search, then
// the product count of every pair on the whole target. Runs on the worker
// thread; everything it needs is copied into its input (texts included, so
// the worker never looks up a keyed text).
#pragma once

#include "design/pair_design.h"
#include "design/ui/design_ui_support.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvora {
class GenomeIndex;
}

namespace kelvora::gui {

class TaskControl;

struct DesignSearchInput {
    std::string target;          // as typed, case kept
    DesignParameters parameters; // windows completed
    DesignTools tools;
    std::optional<PrimerClass> imposedForward, imposedReverse;
    bool checkProducts = true;
    // When set, the products are counted on every record of this genome
    // (summed) instead of on the target.
    std::shared_ptr<const GenomeIndex> genome;
    QString cancelledSuffix = QStringLiteral("cancelled by the user");
    QString checkingLabel = QStringLiteral("Checking the products of each pair");
};

struct DesignSearchOutcome {
    DesignResult result;
    std::vector<int> products; // empty when not checked
    QString cancelText;        // the stage under way when the run was cancelled
};

// Progress labels follow the stages ("Searching forward primers", ...).
DesignSearchOutcome RunDesignSearch(const DesignSearchInput& input, TaskControl& control);

} // namespace kelvora::gui
