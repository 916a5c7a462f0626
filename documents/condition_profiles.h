// The reaction-condition profiles of the preferences: the built-in ones of
// core/conditions and the user's own, stored in the preference file as
// "<profile>" elements (values in mM, nM, % or M as in ReactionConditions).
#pragma once

#include "core/conditions.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

struct Preferences;

// The "<profile>...</profile>" elements of these profiles, in order.
std::string ConditionProfilesText(const std::vector<ReactionConditions>& profiles);
// The profiles of that text; one with a missing or unusable value, a name
// that is empty or taken (built-in names included) is left out.
std::vector<ReactionConditions> ParseConditionProfiles(std::string_view text);

// The built-in profiles followed by the user's.
std::vector<ReactionConditions> AllConditionProfiles(const Preferences& prefs);
// The profile in force: the one the preferences name, or the first built-in
// one when they name none or one that no longer exists.
ReactionConditions ChosenConditions(const Preferences& prefs);
bool IsBuiltInConditionProfile(std::string_view name);

// The fault of a user profile as one sentence, or an empty text: its name
// (empty, holding "<" or ">", or the name of a built-in profile or of another
// of the user's profiles than the one at index `self`), then its values
// (ConditionsProblem).
std::string UserProfileProblem(const ReactionConditions& profile,
                               const std::vector<ReactionConditions>& userProfiles, int self);
// base, or base + " 2", " 3"... when a profile already has that name.
std::string UnusedProfileName(const std::string& base, const std::vector<ReactionConditions>& userProfiles);

} // namespace kelvora
