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

std::vector<double> SetGroup::CheckedValues(const CurrentValues& current) const {
    const auto rows = RowsOf(group_);
    std::vector<GivenOrKept> values;
    for (std::size_t i = 0; i < rows.size(); ++i) values.push_back({texts_[i], rows[i].current(current).value_or(0)});
    try {
        return CheckedGroup(group_, values, kCommandLineNumbers);
    } catch (const InvalidValue& invalid) {
        throw UsageError(InvalidMessage(invalid.what()));
    }
}

}  // namespace quindle::cli
