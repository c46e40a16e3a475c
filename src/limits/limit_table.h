// Every limit the program shows and sets, one row each: where `show --json` and a limits profile
// keep it, the `quindle-cli set` option that gives it, the window's field, its range, the game's
// own value and which way is "further out". Show, set, help texts, profiles, the window's fields
// and the folder's needs all loop over this table or index by `Limit`: a new limit is a row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "limits/limits.h"

namespace quindle {

// Every limit, in the order of kLimitTable's rows.
enum class Limit : std::uint8_t {
    North,
    South,
    East,
    West,
    Height,
    Ide,
    Tobj,
    TwoDfx,
    Ids,
    Txds,
    IplStatic,
    IplDynamic,
    DrawDistance,
    StreamingMb,
    PtrNodes,
    EntryNodes,
    ColModels,
    ObjectNodes,
};
inline constexpr std::size_t kLimitCount = 18;

constexpr std::size_t IndexOf(Limit limit) { return static_cast<std::size_t>(limit); }

// One T for each limit, indexed by Limit.
template <typename T>
struct PerLimit {
    std::array<T, kLimitCount> items{};

    constexpr T& operator[](Limit limit) { return items[IndexOf(limit)]; }
    constexpr const T& operator[](Limit limit) const { return items[IndexOf(limit)]; }
    constexpr auto begin() { return items.begin(); }
    constexpr auto end() { return items.end(); }
    constexpr auto begin() const { return items.begin(); }
    constexpr auto end() const { return items.end(); }
    bool operator==(const PerLimit&) const = default;
};

// A value for each limit, absent where it is not known (an anchor missing in the executable,
// a limit the game folder does not decide).
using LimitValues = PerLimit<std::optional<double>>;

// The groups, in the order the window lists them and `set` applies them.
enum class LimitGroup { Bounds, Map, Ipl, Streaming, Nodes };

// As reports and help texts name a group: "bounds", "map", "ipl", "streaming", "nodes".
const char* GroupName(LimitGroup group);

// Which way a value is further out (what --raise-only keeps).
enum class Outward { Larger, Smaller };

struct LimitRow {
    Limit limit;
    LimitGroup group;
    const char* object;  // the JSON object that holds the key, or nullptr for a top-level value
    const char* key;
    const char* option;                                     // `quindle-cli set`
    const char* control;                                    // the window's field (its object name)
    const char* meaning;                                    // for help texts and reports
    std::variant<Range<std::int32_t>, Range<float>> range;  // an integer or a float limit
    double stock;                                           // the game's own value
    Outward outward;

    constexpr bool IsFloat() const { return std::holds_alternative<Range<float>>(range); }
    // Whether the row's range holds `value` (a float limit's value taken as the float it narrows to).
    bool Holds(double value) const;
    // Whether `value` lies as far out as `than`, or further (the way of `outward`).
    constexpr bool AsFarOut(double value, double than) const {
        return outward == Outward::Larger ? value >= than : value <= than;
    }
    // "bounds.north", "streaming_mb".
    std::string KeyName() const;
    // "2000 .. 1000000", "7000 or more".
    std::string RangeText() const;
    // The help text of its option: "north bound (2000 .. 1000000)".
    std::string HelpText() const;
};

namespace limit_rows {

using enum Limit;
using enum LimitGroup;
using I = Range<std::int32_t>;
using F = Range<float>;

// In the order of the groups and, within each, of the window's fields: the order values are
// checked in, and `show --json` prints them in. The lower end of a map, IPL, streaming or node
// range is the game's own value.
inline constexpr std::array<LimitRow, kLimitCount> kRows{{
    {North, Bounds, "bounds", "north", "--north", "NorthBound", "north bound", F{2000.0f, 1000000.0f}, 2000.0,
     Outward::Larger},
    {South, Bounds, "bounds", "south", "--south", "SouthBound", "south bound", F{-1000000.0f, -2000.0f}, -2000.0,
     Outward::Smaller},
    {East, Bounds, "bounds", "east", "--east", "EastBound", "east bound", F{1600.0f, 1000000.0f}, 1600.0,
     Outward::Larger},
    {West, Bounds, "bounds", "west", "--west", "WestBound", "west bound", F{-1000000.0f, -2400.0f}, -2400.0,
     Outward::Smaller},
    {Height, Bounds, "bounds", "height", "--height", "HeightBound", "aircraft height limit", F{80.0f, 80000.0f}, 80.0,
     Outward::Larger},
    {Ide, Map, "map", "ide", "--ide", "IDEs", "IDE object definitions", I{3885, 32768}, 3885, Outward::Larger},
    {Tobj, Map, "map", "tobj", "--tobj", "Tobjs", "time objects", I{385, 32768}, 385, Outward::Larger},
    {TwoDfx, Map, "map", "2dfx", "--2dfx", "Obj2dfx", "2dfx objects", I{1210, 100000}, 1210, Outward::Larger},
    {Ids, Map, "map", "ids", "--ids", "IDs", "ID numbers", I{6500, 32768}, 6500, Outward::Larger},
    {Txds, Map, "map", "txds", "--txds", "TXDs", "TXD numbers", I{1385, 30000}, 1385, Outward::Larger},
    {IplStatic, Ipl, "ipl", "static", "--ipl-static", "IPLStatic", "static IPL objects", I{7000, kIntMax}, 7000,
     Outward::Larger},
    {IplDynamic, Ipl, "ipl", "dynamic", "--ipl-dynamic", "IPLDynamic", "dynamic IPL objects", I{2340, kIntMax}, 2340,
     Outward::Larger},
    {DrawDistance, Ipl, "ipl", "draw_distance", "--draw-distance", "IPLDrawDistance", "draw distance of map objects",
     F{300.0f, 10000.0f}, 300.0, Outward::Larger},
    {StreamingMb, Streaming, nullptr, "streaming_mb", "--streaming-mb", "StrMem", "streaming memory in MB", I{45, 2048},
     45, Outward::Larger},
    {PtrNodes, Nodes, "nodes", "ptr", "--ptr-nodes", "PtrNode", "pointer nodes", I{50000, kIntMax}, 50000,
     Outward::Larger},
    {EntryNodes, Nodes, "nodes", "entry", "--entry-nodes", "EntryNode", "entry info nodes", I{3200, kIntMax}, 3200,
     Outward::Larger},
    {ColModels, Nodes, "nodes", "col", "--col-models", "ColModel", "collision models", I{4400, kIntMax}, 4400,
     Outward::Larger},
    {ObjectNodes, Nodes, "nodes", "obj", "--object-nodes", "ObjectNode", "object pointers", I{460, kIntMax}, 460,
     Outward::Larger},
}};

}  // namespace limit_rows

inline constexpr const std::array<LimitRow, kLimitCount>& kLimitTable = limit_rows::kRows;

constexpr bool RowsStandInLimitOrder() {
    for (std::size_t i = 0; i < kLimitCount; ++i) {
        if (IndexOf(kLimitTable[i].limit) != i) return false;
    }
    return true;
}
static_assert(RowsStandInLimitOrder(), "kLimitTable's rows stand in the order of Limit");

constexpr const LimitRow& RowOf(Limit limit) { return kLimitTable[IndexOf(limit)]; }
constexpr Range<std::int32_t> IntRangeOf(Limit limit) { return std::get<Range<std::int32_t>>(RowOf(limit).range); }
constexpr Range<float> FloatRangeOf(Limit limit) { return std::get<Range<float>>(RowOf(limit).range); }
// The game's own value.
constexpr double StockOf(Limit limit) { return RowOf(limit).stock; }
constexpr std::int32_t IntStockOf(Limit limit) { return static_cast<std::int32_t>(RowOf(limit).stock); }
constexpr float FloatStockOf(Limit limit) { return static_cast<float>(RowOf(limit).stock); }

// The rows of one group, in order.
std::span<const LimitRow> RowsOf(LimitGroup group);
// A row's place in kLimitTable.
constexpr std::size_t IndexOf(const LimitRow& row) { return IndexOf(row.limit); }

}  // namespace quindle
