/*
 * Holds what the value groups share: one optional text per row of a group, at the same index as
 * the row. The command line or a profile fills the texts, and CheckedValues later turns them into
 * numbers for the derived groups' Validate.
 */
#include "cli/set_groups.h"

#include <algorithm>

namespace quindle::cli {

void SetGroup::AddOptions(CLI::App& command) {
    const auto rows = RowsOf(group_);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        command.add_option(rows[i].option, texts_[i], rows[i].HelpText())->group(Name());
    }
}

bool SetGroup::Given() const {
    return std::any_of(texts_.begin(), texts_.end(), [](const auto& text) { return text.has_value(); });
}

std::vector<OptionText> SetGroup::OptionTexts() {
    const auto rows = RowsOf(group_);
    std::vector<OptionText> texts;
    // Hands out pointers into the group's own texts, so a caller's write counts as if the option
    // had been given.
    for (std::size_t i = 0; i < rows.size(); ++i) texts.push_back({&rows[i], &texts_[i]});
    return texts;
}

std::vector<std::unique_ptr<SetGroup>> MakeSetGroups() {
    std::vector<std::unique_ptr<SetGroup>> groups;
    groups.push_back(MakeBoundsGroup());
    groups.push_back(MakeMapGroup());
    groups.push_back(MakeIplGroup());
    groups.push_back(MakeStreamingGroup());
    groups.push_back(MakeNodesGroup());
    return groups;
}

PerLimit<double> SetGroup::CheckedValues(const CurrentValues& current) const {
    const auto rows = RowsOf(group_);
    std::vector<GivenOrKept> values;
    // An unreadable current value goes in as 0; the bounds and map groups refuse that case before
    // calling this if no text replaces it.
    for (std::size_t i = 0; i < rows.size(); ++i)
        values.push_back({texts_[i], current.values[rows[i].limit].value_or(0)});
    try {
        return CheckedGroup(group_, values, kCommandLineNumbers);
    } catch (const InvalidValue& invalid) {
        throw UsageError(InvalidMessage(invalid.what()));
    }
}

const std::optional<std::string>& SetGroup::Text(Limit limit) const {
    const auto rows = RowsOf(group_);
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const LimitRow& r) { return r.limit == limit; });
    // A limit of another group is a programming error, not bad input, hence no UsageError.
    if (row == rows.end()) throw std::logic_error("SetGroup::Text: a limit of another group");
    return texts_[static_cast<std::size_t>(row - rows.begin())];
}

}  // namespace quindle::cli
