// Every limit the program shows and sets, one row each: where `show --json` and a limits profile
// keep it, the `quindle-cli set` option that gives it, the window's field, its range, the game's
// own value, which way is "further out", and how its current value is read. Show, set, help
// texts, profiles and the window's field checks all loop over this table: a new limit is a row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "core/limits.h"
#include "core/current_values.h"

namespace quindle {

// The groups, in the order the window lists them and `set` applies them.
enum class LimitGroup { Bounds, Map, Ipl, Streaming, Nodes };

// As reports and help texts name a group: "bounds", "map", "ipl", "streaming", "nodes".
const char* GroupName(LimitGroup group);

// Which way a value is further out (what --raise-only keeps).
enum class Outward { Larger, Smaller };

struct LimitRow {
    LimitGroup group;
    const char* object;   // the JSON object that holds the key, or nullptr for a top-level value
    const char* key;
    const char* option;   // `quindle-cli set`
    const char* control;  // the window's field (its object name)
    const char* meaning;  // for help texts
    std::variant<Range<std::int32_t>, Range<float>> range;  // an integer or a float limit
    double stock;         // the game's own value
    Outward outward;
    std::optional<double> (*current)(const CurrentValues&);  // nothing where its anchor is missing

    bool IsFloat() const { return std::holds_alternative<Range<float>>(range); }
    // Whether the row's range holds `value` (a float limit's value taken as the float it narrows to).
    bool Holds(double value) const;
    // Whether `value` lies as far out as `than`, or further (the way of `outward`).
    bool AsFarOut(double value, double than) const {
        return outward == Outward::Larger ? value >= than : value <= than;
    }
    // "bounds.north", "streaming_mb".
    std::string KeyName() const;
    // "2000 .. 1000000", "7000 or more".
    std::string RangeText() const;
    // The help text of its option: "north bound (2000 .. 1000000)".
    std::string HelpText() const;
};

inline constexpr std::size_t kLimitCount = 18;

// In the order of the groups and, within each, of the window's fields: the order values are
// checked in, and `show --json` prints them in.
extern const std::array<LimitRow, kLimitCount> kLimitTable;

// The rows of one group, in order.
std::span<const LimitRow> RowsOf(LimitGroup group);
// A row's place in kLimitTable.
std::size_t IndexOf(const LimitRow& row);

}  // namespace quindle
