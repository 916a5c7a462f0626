// The reaction-condition options shared by tm, thermo and dimers --dg.
#pragma once

#include "core/conditions.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace kelvora::cli {

// The options as given: a profile name, then single values that override it.
struct ConditionsOptions {
    std::string profile;
    std::optional<double> na, k, tris, mg, dntp, primerNM, templateNM, dmso;
    std::string formamide, saltMethod;

    // True when any option was given.
    bool given() const;
    // The conditions they name: the profile (the standard one when none is
    // named) with each given value in its place; InputError for an unknown
    // profile or method, a bad formamide value or values that cannot be used.
    ReactionConditions resolve() const;
};

// Adds --conditions, --na, --k, --tris, --mg, --dntp, --primer-nm,
// --template-nm, --dmso, --formamide and --salt-method to sub.
void addConditionsOptions(CLI::App* sub, ConditionsOptions& options);

// Every value used, for a JSON answer.
nlohmann::ordered_json conditionsJson(const ReactionConditions& conditions);

} // namespace kelvora::cli
