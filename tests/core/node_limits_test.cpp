#include <gtest/gtest.h>

#include "patches/node_limits.h"
#include "patches/open_sequence.h"
#include "support/expected_limits.h"
#include "support/layouts.h"

namespace quindle {
namespace {

using WriteNodeLimitsInLayouts = test::InLayouts;

TEST_P(WriteNodeLimitsInLayouts, WritesTheFourSitesInEveryVariantAndLength) {
    const Variant variant = GetParam().variant;
    const std::int32_t length = GetParam().length;
    const NodeLimits limits{60000, 3201, 2147483647, 460};
    auto [builder, image] = test::OpenStockImage(variant, length);
    const auto opened = image.ImageData();
    WriteNodeLimits(image, limits);
    EXPECT_EQ(image.ImageData(), test::ExpectNodeUpdate(builder, opened, limits));
    ExecutableImage reopened(image.ImageData());
    const LimitValues shown = ReadCurrentValues(reopened).values;
    for (std::size_t i = 0; i < kNodeSites.size(); ++i) EXPECT_EQ(shown[kNodeSites[i].limit], limits[i]);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WriteNodeLimitsInLayouts, ::testing::ValuesIn(test::kVariantsAndLengths),
                         test::LayoutName());

// A site beyond the end of a damaged file is the fatal path; the sites before it are not
// written either.
TEST(WriteNodeLimits, NothingIsWrittenWhenASiteIsOutsideTheImage) {
    auto [builder, image] = test::OpenStockImage();
    std::vector<std::uint8_t> bytes = image.ImageData();
    // Cut the file in the middle of the third site written; the first two lie before the cut.
    const std::int32_t cutAt = builder.OffsetOf(kNodeSites[2].address) + 2;
    ASSERT_LT(builder.OffsetOf(kNodeSites[0].address) + 4, cutAt);
    ASSERT_LT(builder.OffsetOf(kNodeSites[1].address) + 4, cutAt);
    bytes.resize(static_cast<std::size_t>(cutAt));
    ExecutableImage cut(bytes);
    cut.SetWindows(image.FirstWindow(), image.SecondWindow());
    EXPECT_THROW(WriteNodeLimits(cut, {60000, 4000, 5000, 600}), InvalidOffsetAbort);
    EXPECT_EQ(cut.ImageData(), bytes);
}

}  // namespace
}  // namespace quindle
