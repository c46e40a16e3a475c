#include <gtest/gtest.h>

#include "patches/ipl_limits.h"
#include "patches/open_sequence.h"
#include "support/expected_limits.h"
#include "support/layouts.h"

namespace quindle {
namespace {

using test::ExpectIplUpdate;
using test::OpenStockImage;

using WriteIplLimitsInLayouts = test::InLayouts;

TEST_P(WriteIplLimitsInLayouts, WritesBothDrawDistanceCopiesInEveryVariantAndLength) {
    const Variant variant = GetParam().variant;
    const std::int32_t length = GetParam().length;
    auto [builder, image] = OpenStockImage(variant, length);
    const auto opened = image.ImageData();
    WriteIplLimits(image, {9000, 4000, 1234.5f});
    EXPECT_EQ(image.ImageData(), ExpectIplUpdate(builder, opened, 9000, 4000, 1234.5f));

    ExecutableImage reopened(image.ImageData());
    const LimitValues shown = ReadCurrentValues(reopened).values;
    EXPECT_EQ(shown[Limit::IplStatic], 9000);
    EXPECT_EQ(shown[Limit::IplDynamic], 4000);
    EXPECT_EQ(shown[Limit::DrawDistance], 1234.5);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WriteIplLimitsInLayouts, ::testing::ValuesIn(test::kVariantsAndLengths),
                         test::LayoutName());

// The copies of the executable told by its length lie 8 bytes higher.
TEST(WriteIplLimits, DrawDistanceAddresses) {
    struct Case {
        std::int32_t length;
        std::int32_t first, second;
    };
    for (const Case c : {Case{0, 0x69022C, 0x698FE0}, Case{kSizeVariantLength, 0x690234, 0x698FE8}}) {
        const ExecutableImage image = OpenStockImage(Variant::Reference, c.length).image;
        EXPECT_EQ(DrawDistanceFirstAddress(image), c.first);
        EXPECT_EQ(DrawDistanceSecondAddress(image), c.second);
    }
}

// The static limit goes where the static field is read from, so a stock executable shows
// what it was given after a save and a new open.
TEST(WriteIplLimits, StaticAndDynamicComeBackInTheirOwnFields) {
    auto [builder, image] = OpenStockImage();
    WriteIplStatic(image, 7000);
    WriteIplDynamic(image, 2340);
    EXPECT_EQ(image.ReadInt(kIplSiteA), 7000);
    EXPECT_EQ(image.ReadInt(kIplSiteB), 2340);
    WriteIplStatic(image, 8000);
    EXPECT_EQ(ReadIplLimits(image).shownStatic, 8000);
    EXPECT_EQ(ReadIplLimits(image).shownDynamic, 2340);
}

}  // namespace
}  // namespace quindle
