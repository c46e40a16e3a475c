/*
 * Finds and describes the rows of kLimitTable. Holds and RangeText both branch on whether the row
 * carries a float or an integer range, and HelpText builds on RangeText. RowsOf cuts a group out
 * as a view of the table, copying no rows.
 */
#include "limits/limit_table.h"

#include <algorithm>
#include <charconv>

namespace quindle {

namespace {

// The shortest text that reads back as `value`, without an exponent.
std::string FixedText(double value) {
    std::array<char, 400> text{};
    // The fixed format keeps 1000000 from coming out as 1e+06, and 400 characters hold the longest
    // shortest-form text of a double, so the error code is not read.
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed).ptr;
    return std::string(text.data(), end);
}

}  // namespace

const char* GroupName(LimitGroup group) {
    switch (group) {
        case LimitGroup::Bounds: return "bounds";
        case LimitGroup::Map: return "map";
        case LimitGroup::Ipl: return "ipl";
        case LimitGroup::Streaming: return "streaming";
        case LimitGroup::Nodes: return "nodes";
    }
    return "";
}

bool LimitRow::Holds(double value) const {
    if (const auto* r = std::get_if<Range<float>>(&range)) return r->Contains(static_cast<float>(value));
    const auto& r = std::get<Range<std::int32_t>>(range);
    // Compared as doubles, so a value beyond 32 bits is refused without being cast.
    return value >= r.lowest && value <= r.highest;
}

std::string LimitRow::KeyName() const { return object ? std::string(object) + "." + key : std::string(key); }

std::string LimitRow::RangeText() const {
    if (const auto* r = std::get_if<Range<float>>(&range)) return FixedText(r->lowest) + " .. " + FixedText(r->highest);
    const auto& r = std::get<Range<std::int32_t>>(range);
    return std::to_string(r.lowest) + (r.highest == kIntMax ? " or more" : " .. " + std::to_string(r.highest));
}

std::string LimitRow::HelpText() const { return std::string(meaning) + " (" + RangeText() + ")"; }

std::span<const LimitRow> RowsOf(LimitGroup group) {
    const auto first =
        std::find_if(kLimitTable.begin(), kLimitTable.end(), [&](const LimitRow& r) { return r.group == group; });
    // A group's rows must stand together in the table, as the span ends at the first row of
    // another group: Ipl yields indexes 10 to 12. A group without rows would yield an empty span.
    const auto last = std::find_if(first, kLimitTable.end(), [&](const LimitRow& r) { return r.group != group; });
    return {first, last};
}

}  // namespace quindle
