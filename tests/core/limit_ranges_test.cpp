// The edges of the IPL, streaming and node ranges, checked as the window and the command
// line check a field: converted, narrowed where the value is a float, then compared.
#include <gtest/gtest.h>

#include <functional>

#include "core/limits.h"
#include "core/node_limits.h"
#include "text/text.h"

namespace quindle {
namespace {

struct Case {
    const char* what;
    const char* text;
    bool accepted;
};

void ExpectAcceptance(const std::function<void(std::string_view)>& check, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " \"" + c.text + "\"");
        if (c.accepted) {
            EXPECT_NO_THROW(check(c.text));
        } else {
            EXPECT_THROW(check(c.text), EConvertError);
        }
    }
}

TEST(LimitRanges, IplObjectCounts) {
    ExpectAcceptance([](std::string_view t) { ToCheckedInt(t, kIplStaticRange); },
                     {{"static", "7000", true},
                      {"static", "6999", false},
                      {"static", "2340", false},  // the dynamic minimum does not do for static objects
                      {"static", "2147483647", true},
                      {"static", "2147483648", false},
                      {"static", "", false}});
    ExpectAcceptance([](std::string_view t) { ToCheckedInt(t, kIplDynamicRange); },
                     {{"dynamic", "2340", true},
                      {"dynamic", "2339", false},
                      {"dynamic", "2147483647", true},
                      {"dynamic", "-2340", false}});
}

TEST(LimitRanges, DrawDistanceIsComparedAfterNarrowing) {
    ExpectAcceptance([](std::string_view t) { ToCheckedFloat(t, '.', kDrawDistanceRange); },
                     {{"lowest", "300", true},
                      {"highest", "10000", true},
                      {"below", "299.9", false},
                      {"above", "10000.5", false},
                      // Below 300 as typed, but the nearest float is 300.
                      {"narrows up", "299.99999999", true},
                      {"narrows down", "10000.0004", true},
                      {"other separator", "300,5", false}});
    EXPECT_EQ(ToCheckedFloat("300,5", ',', kDrawDistanceRange), 300.5f);
}

TEST(LimitRanges, StreamingMegabytes) {
    ExpectAcceptance([](std::string_view t) { ToCheckedInt(t, kStreamingRange); },
                     {{"lowest", "45", true},
                      {"highest", "2048", true},
                      {"below", "44", false},
                      {"above", "2049", false},
                      {"not a number", "64MB", false}});
}

TEST(LimitRanges, NodePoolsHaveTheGameValuesAsMinimum) {
    const std::int32_t minimums[] = {50000, 3200, 4400, 460};
    for (std::size_t i = 0; i < kNodeSites.size(); ++i) {
        const Range<std::int32_t> range = kNodeSites[i].range;
        SCOPED_TRACE(kNodeSites[i].name);
        EXPECT_EQ(ToCheckedInt(std::to_string(minimums[i]), range), minimums[i]);
        EXPECT_THROW(ToCheckedInt(std::to_string(minimums[i] - 1), range), EConvertError);
        EXPECT_EQ(ToCheckedInt("2147483647", range), 2147483647);
    }
}

}  // namespace
}  // namespace quindle
