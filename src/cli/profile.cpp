/*
 * Turns the profile files of a set run into the texts its options would hold. AddOptions binds the
 * file list and the flag, Load parses the files into profiles_, Gives tells whether they touch a
 * group, and Resolve writes the winning values through the OptionText pointers into the groups
 * themselves. Load has to run before Gives and Resolve, which both read profiles_.
 */
#include "cli/profile.h"

#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "limits/limit_checks.h"

namespace quindle::cli {

namespace {

// The text an option would hold for a value the group holds.
std::string OptionTextOf(const LimitRow& field, double held) {
    // An integer limit is cast first because std::to_string of a double prints six decimals: 10000
    // must give "10000", not "10000.000000".
    return field.IsFloat() ? NumberText(held) : std::to_string(static_cast<std::int32_t>(held));
}

}  // namespace

void LimitsProfiles::AddOptions(CLI::App& command) {
    command
        .add_option("--profile", files_,
                    "a limits profile (JSON, as `show --json` prints) to apply; repeatable: a later profile's "
                    "value over an earlier one's, a value option over every profile")
        ->expected(1)
        ->allow_extra_args(false)  // one file per --profile, so EXE may follow it
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group("profiles");
    command
        .add_flag("--raise-only", raiseOnly_,
                  "never lower a value: each becomes the furthest out of the current one and every one given "
                  "(the smallest for --south and --west); a group that would not change is left alone")
        ->group("profiles");
    command.footer(
        "Limits profiles (docs/profiles.md): a JSON object with any of the value keys of `show --json`, e.g.\n"
        "  {\"map\": {\"ide\": 10000, \"ids\": 20000}, \"streaming_mb\": 256}\n"
        "Two mods' profiles give the same file in either order, and again change nothing:\n"
        "  quindle-cli set gta-vc.exe --profile modA.json --profile modB.json --raise-only --backup gta-vc.bak\n"
        "With --raise-only, a group whose values all stay is reported as `<group>: unchanged`; when every\n"
        "given group stays (and no --fit-paths), `nothing to change` is printed and no file is written.\n");
}

void LimitsProfiles::Load() {
    // Appends in command-line order, which Resolve depends on to let the last profile win. The
    // first bad file ends the loop with an exception.
    for (const std::string& file : files_) {
        try {
            profiles_.push_back(ReadProfile(file));
        } catch (const ProfileError& error) {
            if (error.kind() == ProfileError::Kind::Unreadable) throw FileError(error.what());
            throw UsageError(error.what());
        }
    }
}

bool LimitsProfiles::Gives(SetGroup& group) const {
    for (const OptionText& option : group.OptionTexts()) {
        for (const ProfileValues& profile : profiles_) {
            // Tests presence, not the number, so a given 0 counts.
            if (profile[option.row->limit]) return true;
        }
    }
    return false;
}

std::vector<SetGroup*> LimitsProfiles::Resolve(const std::vector<SetGroup*>& given,
                                               const CurrentValues& current) const {
    std::vector<SetGroup*> toApply;
    for (SetGroup* group : given) {
        // Without --raise-only each given group is returned, even if its texts equal the current
        // values.
        bool changes = !raiseOnly_;
        for (const OptionText& option : group->OptionTexts()) {
            const LimitRow& field = *option.row;
            std::vector<double> values;
            for (const ProfileValues& profile : profiles_) {
                if (profile[field.limit]) values.push_back(*profile[field.limit]);
            }
            if (!raiseOnly_) {
                // An option comes over every profile; of the profiles, the last one that gives it.
                if (!*option.text && !values.empty()) *option.text = OptionTextOf(field, values.back());
                continue;
            }
            // The option has to be a checked number here, since it is compared as one and its text
            // is then overwritten.
            if (*option.text) {
                try {
                    values.push_back(CheckedValue(field, {**option.text}, kCommandLineNumbers));
                } catch (const InvalidValue&) {
                    throw UsageError(group->InvalidMessage(**option.text));
                }
            }
            // Nothing given for this limit: its text stays empty and the group keeps the current
            // value.
            if (values.empty()) continue;
            const std::optional<double> now = current.values[field.limit];
            // With 8000 in the executable and 10000 and 9000 given, the text becomes 10000; for
            // --south, -2000 against -2500 gives -2500. Where no current value was read, the first
            // given one takes its place in the comparison.
            const double furthest = FurthestOut(field, now.value_or(values.front()), values);
            *option.text = OptionTextOf(field, furthest);
            // A value that could not be read counts as changed, so its group is still applied.
            changes = changes || !now || *now != furthest;
        }
        if (changes) toApply.push_back(group);
    }
    return toApply;
}

}  // namespace quindle::cli
