// The value groups of `quindle-cli set`, each applied exactly as the window's update of
// that group. Each group lives in a file of its own (set_<group>.cpp).
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_codes.h"
#include "limits/limit_checks.h"
#include "limits/limit_table.h"
#include "limits/limits.h"
#include "patches/current_values.h"
#include "pe/image.h"

namespace quindle::cli {

// One value of a group (its row of the limits table) and the text its option holds: what the
// command line gave, or the value the limits profiles resolve to (cli/profile.h). The group reads
// its values from these texts alone.
struct OptionText {
    const LimitRow* row;
    std::optional<std::string>* text;
};

class SetGroup {
public:
    explicit SetGroup(LimitGroup group) : group_(group), texts_(RowsOf(group).size()) {}
    virtual ~SetGroup() = default;
    SetGroup(const SetGroup&) = delete;
    SetGroup& operator=(const SetGroup&) = delete;

    // As the report line names it: "bounds", "map", "ipl", "streaming", "nodes".
    const char* Name() const { return GroupName(group_); }
    // An option per row of the group, with the row's help text.
    void AddOptions(CLI::App& command);
    bool Given() const;
    std::vector<OptionText> OptionTexts();
    // The window's message for the group when `text` is not a number or out of range (some
    // groups name the text, some do not).
    virtual std::string InvalidMessage(const std::string& text) const = 0;
    // Converts and checks the group's values, taking the current ones for options not
    // given; throws UsageError with the window's message for the group.
    virtual void Validate(const CurrentValues& current) = 0;
    // Applies the validated values (Refusal or InvalidOffsetAbort when the executable does
    // not hold what the patch expects).
    virtual void Apply(ExecutableImage& image) = 0;
    // Added to the report line, e.g. the map group's growth of the image.
    virtual std::string ReportSuffix(const ExecutableImage& /*before*/, const ExecutableImage& /*after*/) const {
        return {};
    }

protected:
    // The group's values at their limits: each option given, read as the command line
    // writes numbers, else the value the executable holds; UsageError with the group's message
    // for the first that is not a number or lies outside its range.
    PerLimit<double> CheckedValues(const CurrentValues& current) const;
    // The text the option of `limit`, one of the group's, holds.
    const std::optional<std::string>& Text(Limit limit) const;

private:
    LimitGroup group_;
    std::vector<std::optional<std::string>> texts_;  // sized once: the options hold references into it
};

// Every group, in the order they are applied.
std::vector<std::unique_ptr<SetGroup>> MakeSetGroups();

std::unique_ptr<SetGroup> MakeBoundsGroup();
std::unique_ptr<SetGroup> MakeMapGroup();
std::unique_ptr<SetGroup> MakeIplGroup();
std::unique_ptr<SetGroup> MakeStreamingGroup();
std::unique_ptr<SetGroup> MakeNodesGroup();

}  // namespace quindle::cli
