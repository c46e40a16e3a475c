// `set --profile FILE ... [--raise-only]`: limits profiles, the JSON files in which mods say which
// limits they need (docs/profiles.md). They are resolved into the texts of the groups' options, so
// every group is checked and applied exactly as if its resulting values had been given as options.
#pragma once

#include <CLI/CLI.hpp>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cli/set_groups.h"
#include "core/limit_table.h"
#include "core/open_sequence.h"

namespace quindle::cli {

// A value a profile or an option gives: its text as an option would hold it, and the value the
// group would hold for that text (narrowed to single precision for a float field).
struct GivenValue {
    std::string text;
    double held = 0;
};

// The values of one profile: a place for each row of the limits table, in its order.
using ProfileValues = std::array<std::optional<GivenValue>, kLimitCount>;

// Reads one profile. FileError when it cannot be read; UsageError naming `file` and the key for
// anything the format does not allow, and for a value outside its range.
ProfileValues ReadProfile(const std::string& file);

class LimitsProfiles {
public:
    void AddOptions(CLI::App& command);

    // Reads every profile in the order given (see ReadProfile).
    void Load();
    // Whether a profile gives one of the group's values.
    bool Gives(SetGroup& group) const;
    // Puts what the profiles give into the option texts of the given groups: without --raise-only
    // the last profile's value where no option gives it; with --raise-only each value given becomes
    // the furthest out of the current one and every one given (options are checked first, with the
    // group's message). Returns the groups to apply: with --raise-only those whose values change.
    std::vector<SetGroup*> Resolve(const std::vector<SetGroup*>& given, const CurrentValues& current) const;

private:
    std::vector<std::string> files_;
    bool raiseOnly_ = false;
    std::vector<ProfileValues> profiles_;
};

}  // namespace quindle::cli
