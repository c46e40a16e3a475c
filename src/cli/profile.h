// `set --profile FILE ... [--raise-only]`: the limits profiles (profiles/limits_profile.h) resolved
// into the texts of the groups' options, so every group is checked and applied exactly as if its
// resulting values had been given as options.
#pragma once

#include <CLI/CLI.hpp>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cli/set_groups.h"
#include "limits/limit_table.h"
#include "patches/current_values.h"
#include "profiles/limits_profile.h"

namespace quindle::cli {

class LimitsProfiles {
public:
    void AddOptions(CLI::App& command);

    // Reads every profile in the order given: FileError when one cannot be read, UsageError naming
    // the file and the key for anything the format does not allow.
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
