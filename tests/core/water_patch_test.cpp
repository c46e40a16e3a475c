// The water clamp patch: written once into stock water code, left alone once in place, refused
// for water code that is neither.
#include <gtest/gtest.h>

#include <algorithm>

#include "patches/open_sequence.h"
#include "patches/water_patch.h"
#include "support/image_builder.h"
#include "support/layouts.h"

namespace quindle {
namespace {

using test::ImageBuilder;

struct Opened {
    ImageBuilder builder;
    ExecutableImage image;
};

Opened OpenStock(Variant variant) {
    ImageBuilder builder({.variant = variant});
    ExecutableImage image(builder.Build());
    ReadCurrentValues(image);
    return {std::move(builder), std::move(image)};
}

// The stock bytes with both blocks copied over their places, and nothing else changed.
template <std::size_t A, std::size_t B>
std::vector<std::uint8_t> WithBlocks(const Opened& o, const std::array<std::uint8_t, A>& blockA,
                                     const std::array<std::uint8_t, B>& blockB) {
    std::vector<std::uint8_t> bytes = o.image.ImageData();
    std::copy(blockA.begin(), blockA.end(), bytes.begin() + o.builder.OffsetOf(kWaterBlockA));
    std::copy(blockB.begin(), blockB.end(), bytes.begin() + o.builder.OffsetOf(kWaterBlockB));
    return bytes;
}

using WaterPatchInLayouts = test::InLayouts;

TEST_P(WaterPatchInLayouts, StockCodeIsPatchedOnceInEveryVariant) {
    const Variant variant = GetParam().variant;
    Opened o = OpenStock(variant);
    const std::vector<std::uint8_t> expected = WithBlocks(o, kWaterBlockABytes, kWaterBlockBBytes);
    ASSERT_NE(o.image.ImageData(), expected);
    EXPECT_EQ(ReadWaterCode(o.image), WaterCode::Unpatched);

    EXPECT_EQ(PatchWaterClamps(o.image), WaterCode::Unpatched);
    EXPECT_EQ(o.image.ImageData(), expected);
    EXPECT_EQ(ReadWaterCode(o.image), WaterCode::Patched);

    // The second run finds the patch in place and writes nothing.
    EXPECT_EQ(PatchWaterClamps(o.image), WaterCode::Patched);
    EXPECT_EQ(o.image.ImageData(), expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WaterPatchInLayouts, ::testing::ValuesIn(test::kVariantLayouts), test::LayoutName());

// The two stock compares must both be there; otherwise only byte 40 of block B tells a patched
// image from one whose water code is something else.
TEST(WaterPatch, CodeThatIsNeitherStockNorPatchedIsLeftAlone) {
    struct Poke {
        std::int32_t address;
        std::uint8_t value;
    };
    const struct Case {
        const char* what;
        std::vector<Poke> pokes;
        WaterCode expected;
    } cases[] = {
        {"first block's compare changed", {{kWaterStockProbeA, 0x1E}}, WaterCode::Unsupported},
        {"second block's compare changed", {{kWaterStockProbeB, 0x20}}, WaterCode::Unsupported},
        {"a compare changed, byte 40 of block B zero",
         {{kWaterStockProbeA, 0x1E}, {kWaterPatchedProbe, 0x00}},
         WaterCode::Patched},
        {"both compares there, byte 40 of block B zero", {{kWaterPatchedProbe, 0x00}}, WaterCode::Unpatched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Opened o = OpenStock(Variant::Reference);
        for (const Poke& p : c.pokes) o.image.WriteByte(p.address, p.value);
        const std::vector<std::uint8_t> before = o.image.ImageData();
        const std::vector<std::uint8_t> patched = WithBlocks(o, kWaterBlockABytes, kWaterBlockBBytes);
        EXPECT_EQ(ReadWaterCode(o.image), c.expected);
        EXPECT_EQ(PatchWaterClamps(o.image), c.expected);
        EXPECT_EQ(o.image.ImageData(), c.expected == WaterCode::Unpatched ? patched : before);
    }
}

TEST(WaterPatch, APatchedImageWithByte40ChangedIsUnsupported) {
    Opened o = OpenStock(Variant::Variant2);
    PatchWaterClamps(o.image);
    o.image.WriteByte(kWaterPatchedProbe, 0x01);
    const std::vector<std::uint8_t> before = o.image.ImageData();
    EXPECT_EQ(PatchWaterClamps(o.image), WaterCode::Unsupported);
    EXPECT_EQ(o.image.ImageData(), before);
}

}  // namespace
}  // namespace quindle
