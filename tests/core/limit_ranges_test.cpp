// Every limit's accepted range, walked through the check both front ends use: the lowest and
// highest value each row accepts, and the nearest value one step outside each end. The edges
// are written here apart from the table, so a slip in either shows.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "limits/limit_checks.h"
#include "limits/limit_table.h"

namespace quindle {
namespace {

constexpr double kNoEnd = std::numeric_limits<std::int32_t>::max();

struct Edges {
    Limit limit;
    double lowest;
    double highest;
};

// The lower end of every count is the game's own value.
constexpr Edges kEdges[] = {
    {Limit::North, 2000, 1000000},     {Limit::South, -1000000, -2000},  {Limit::East, 1600, 1000000},
    {Limit::West, -1000000, -2400},    {Limit::Height, 80, 80000},       {Limit::Ide, 3885, 32768},
    {Limit::Tobj, 385, 32768},         {Limit::TwoDfx, 1210, 100000},    {Limit::Ids, 6500, 32768},
    {Limit::Txds, 1385, 30000},        {Limit::IplStatic, 7000, kNoEnd}, {Limit::IplDynamic, 2340, kNoEnd},
    {Limit::DrawDistance, 300, 10000}, {Limit::StreamingMb, 45, 2048},   {Limit::PtrNodes, 50000, kNoEnd},
    {Limit::EntryNodes, 3200, kNoEnd}, {Limit::ColModels, 4400, kNoEnd}, {Limit::ObjectNodes, 460, kNoEnd},
};

// The text of a value as a user would type it: a count whole, a float limit's value as the
// shortest text that reads back as that float.
std::string Typed(const LimitRow& row, double value) {
    if (!row.IsFloat()) return std::to_string(static_cast<std::int64_t>(value));
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(value)).ptr;
    return std::string(text, end);
}

// The next value past `value` in the direction of `toward`: the next integer, or the next float.
double OneStep(const LimitRow& row, double value, double toward) {
    if (!row.IsFloat()) return value + (toward > value ? 1 : -1);
    return std::nextafter(static_cast<float>(value), static_cast<float>(toward));
}

TEST(LimitRanges, EveryRowAcceptsItsEdgesAndRefusesOneStepOutside) {
    ASSERT_EQ(std::size(kEdges), kLimitCount);
    for (const Edges& edges : kEdges) {
        const LimitRow& row = RowOf(edges.limit);
        SCOPED_TRACE(row.KeyName());
        for (const NumberSyntax syntax : {NumberSyntax{}, kCommandLineNumbers}) {
            const auto check = [&](double value) { return CheckedValue(row, {Typed(row, value)}, syntax); };
            EXPECT_EQ(check(edges.lowest), edges.lowest);
            EXPECT_EQ(check(edges.highest), edges.highest);
            EXPECT_THROW(check(OneStep(row, edges.lowest, -1e12)), InvalidValue) << Typed(row, edges.lowest);
            EXPECT_THROW(check(OneStep(row, edges.highest, 1e12)), InvalidValue) << Typed(row, edges.highest);
            // A value the executable holds is held to the same range.
            EXPECT_EQ(CheckedValue(row, {std::nullopt, edges.lowest}, syntax), edges.lowest);
            EXPECT_THROW(CheckedValue(row, {std::nullopt, OneStep(row, edges.lowest, -1e12)}, syntax), InvalidValue);
        }
        EXPECT_EQ(row.stock, edges.lowest == -1000000 ? edges.highest : edges.lowest) << "the game's own value";
    }
}

// A float limit is compared after narrowing to single precision, as the game holds it.
TEST(LimitRanges, FloatLimitsAreComparedAfterNarrowing) {
    const LimitRow& row = RowOf(Limit::DrawDistance);
    struct Case {
        const char* text;
        char separator;
        bool accepted;
    };
    const Case cases[] = {
        {"299.99999999", '.', true},  // below 300 as typed, but the nearest float is 300
        {"10000.0004", '.', true},   {"299.9", '.', false}, {"300,5", '.', false},
        {"300,5", ',', true},        {"1e39", '.', false},  // beyond every float
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto check = [&] { return CheckedValue(row, {std::string(c.text)}, NumberSyntax{c.separator}); };
        if (c.accepted) {
            EXPECT_NO_THROW(check());
        } else {
            EXPECT_THROW(check(), InvalidValue);
        }
    }
}

}  // namespace
}  // namespace quindle
