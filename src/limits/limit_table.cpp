#include "core/limit_table.h"

#include <algorithm>
#include <charconv>

#include "core/node_limits.h"

namespace quindle {

namespace {

template <float Bounds::*member>
std::optional<double> Bound(const CurrentValues& v) {
    return v.bounds ? std::optional<double>((*v.bounds).*member) : std::nullopt;
}

template <std::size_t site>
std::optional<double> Node(const CurrentValues& v) {
    return v.nodes[site];
}

std::optional<double> Widen(const std::optional<std::int32_t>& value) {
    return value ? std::optional<double>(*value) : std::nullopt;
}

// The shortest text that reads back as `value`, without an exponent.
std::string FixedText(double value) {
    std::array<char, 400> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed).ptr;
    return std::string(text.data(), end);
}

}  // namespace

const std::array<LimitRow, kLimitCount> kLimitTable{{
    {LimitGroup::Bounds, "bounds", "north", "--north", "NorthBound", "north bound", kNorthRange, kStockNorth,
     Outward::Larger, Bound<&Bounds::north>},
    {LimitGroup::Bounds, "bounds", "south", "--south", "SouthBound", "south bound", kSouthRange, kStockSouth,
     Outward::Smaller, Bound<&Bounds::south>},
    {LimitGroup::Bounds, "bounds", "east", "--east", "EastBound", "east bound", kEastRange, kStockEast,
     Outward::Larger, Bound<&Bounds::east>},
    {LimitGroup::Bounds, "bounds", "west", "--west", "WestBound", "west bound", kWestRange, kStockWest,
     Outward::Smaller, Bound<&Bounds::west>},
    {LimitGroup::Bounds, "bounds", "height", "--height", "HeightBound", "aircraft height limit", kHeightRange,
     kStockHeight, Outward::Larger,
     [](const CurrentValues& v) { return v.height ? std::optional<double>(*v.height) : std::nullopt; }},
    {LimitGroup::Map, "map", "ide", "--ide", "IDEs", "IDE object definitions", kIdeRange, kIdeRange.lowest,
     Outward::Larger, [](const CurrentValues& v) { return Widen(v.objects.ide); }},
    {LimitGroup::Map, "map", "tobj", "--tobj", "Tobjs", "time objects", kTobjRange, kTobjRange.lowest,
     Outward::Larger, [](const CurrentValues& v) { return Widen(v.objects.tobj); }},
    {LimitGroup::Map, "map", "2dfx", "--2dfx", "Obj2dfx", "2dfx objects", kTwoDfxRange, kTwoDfxRange.lowest,
     Outward::Larger, [](const CurrentValues& v) { return Widen(v.objects.twoDfx); }},
    {LimitGroup::Map, "map", "ids", "--ids", "IDs", "ID numbers", kIdRange, kIdRange.lowest, Outward::Larger,
     [](const CurrentValues& v) { return Widen(v.ids.ids); }},
    {LimitGroup::Map, "map", "txds", "--txds", "TXDs", "TXD numbers", kTxdRange, kTxdRange.lowest,
     Outward::Larger, [](const CurrentValues& v) { return Widen(v.ids.txds); }},
    {LimitGroup::Ipl, "ipl", "static", "--ipl-static", "IPLStatic", "static IPL objects", kIplStaticRange,
     kIplStaticRange.lowest, Outward::Larger,
     [](const CurrentValues& v) { return std::optional<double>(v.ipl.shownStatic); }},
    {LimitGroup::Ipl, "ipl", "dynamic", "--ipl-dynamic", "IPLDynamic", "dynamic IPL objects", kIplDynamicRange,
     kIplDynamicRange.lowest, Outward::Larger,
     [](const CurrentValues& v) { return std::optional<double>(v.ipl.shownDynamic); }},
    {LimitGroup::Ipl, "ipl", "draw_distance", "--draw-distance", "IPLDrawDistance", "draw distance of map objects",
     kDrawDistanceRange, kStockDrawDistance, Outward::Larger,
     [](const CurrentValues& v) { return std::optional<double>(v.ipl.drawDistance); }},
    {LimitGroup::Streaming, nullptr, "streaming_mb", "--streaming-mb", "StrMem", "streaming memory in MB",
     kStreamingRange, kStockStreamingMb, Outward::Larger,
     [](const CurrentValues& v) { return std::optional<double>(v.streamingMb); }},
    {LimitGroup::Nodes, "nodes", kNodeSites[0].name, "--ptr-nodes", "PtrNode", "pointer nodes", kNodeSites[0].range,
     kNodeSites[0].range.lowest, Outward::Larger, Node<0>},
    {LimitGroup::Nodes, "nodes", kNodeSites[1].name, "--entry-nodes", "EntryNode", "entry info nodes",
     kNodeSites[1].range, kNodeSites[1].range.lowest, Outward::Larger, Node<1>},
    {LimitGroup::Nodes, "nodes", kNodeSites[2].name, "--col-models", "ColModel", "collision models",
     kNodeSites[2].range, kNodeSites[2].range.lowest, Outward::Larger, Node<2>},
    {LimitGroup::Nodes, "nodes", kNodeSites[3].name, "--object-nodes", "ObjectNode", "object pointers",
     kNodeSites[3].range, kNodeSites[3].range.lowest, Outward::Larger, Node<3>},
}};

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
    const auto first = std::find_if(kLimitTable.begin(), kLimitTable.end(), [&](const LimitRow& r) { return r.group == group; });
    const auto last = std::find_if(first, kLimitTable.end(), [&](const LimitRow& r) { return r.group != group; });
    return {first, last};
}

std::size_t IndexOf(const LimitRow& row) { return static_cast<std::size_t>(&row - kLimitTable.data()); }

}  // namespace quindle
