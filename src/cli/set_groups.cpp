#include "cli/set_groups.h"

#include <algorithm>
#include <cmath>

#include "text/text.h"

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

double ParseNumber(const std::string& text) { return StrToFloat(text, '.'); }

std::int32_t ParseInteger(const std::string& text) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        const double value = ParseNumber(text);
        if (value != std::floor(value) || value < -2147483648.0 || value > 2147483647.0) {
            throw EConvertError("'" + text + "' is not a whole number in the 32-bit range");
        }
        return static_cast<std::int32_t>(value);
    }
}

std::int32_t CheckedInteger(const std::optional<std::string>& given, std::int32_t kept, Range<std::int32_t> range) {
    if (!given) {
        if (!range.Contains(kept)) throw InvalidValue(std::to_string(kept));
        return kept;
    }
    try {
        const std::int32_t value = ParseInteger(*given);
        if (range.Contains(value)) return value;
    } catch (const EConvertError&) {
    }
    throw InvalidValue(*given);
}

float CheckedFloat(const std::optional<std::string>& given, float kept, Range<float> range) {
    if (!given) {
        if (!range.Contains(kept)) throw InvalidValue(FloatToStrF(kept, FloatFormat::General, 7, 3, '.'));
        return kept;
    }
    try {
        return ToCheckedFloat(*given, '.', range);
    } catch (const EConvertError&) {
        throw InvalidValue(*given);
    }
}

}  // namespace quindle::cli
