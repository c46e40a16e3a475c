#include <gtest/gtest.h>

#include <random>

#include "core/open_sequence.h"
#include "core/section_table.h"
#include "core/streaming_memory.h"
#include "support/image_builder.h"
#include "support/layouts.h"

namespace quindle {
namespace {

using test::ImageBuilder;

void ExpectStock(const CurrentValues& v) {
    EXPECT_EQ(v.objects.ide, 3885);
    EXPECT_EQ(v.objects.tobj, 385);
    EXPECT_EQ(v.objects.twoDfx, 1210);
    ASSERT_TRUE(v.bounds.has_value());
    EXPECT_EQ(*v.bounds, (Bounds{2000.0f, -2000.0f, 1600.0f, -2400.0f}));
    EXPECT_EQ(v.height, 80.0f);
    EXPECT_EQ(v.ids.ids, 6500);
    EXPECT_EQ(v.ids.txds, 1385);
    EXPECT_EQ(v.ipl.shownStatic, 7000);
    EXPECT_EQ(v.ipl.shownDynamic, 2340);
    EXPECT_EQ(v.ipl.drawDistance, 300.0f);
    EXPECT_EQ(v.streamingMb, 45);
    EXPECT_EQ(v.nodes, (NodeLimits{50000, 3200, 4400, 460}));
    EXPECT_FALSE(v.redirected);
}

using ReadCurrentValuesInLayouts = test::InLayouts;

TEST_P(ReadCurrentValuesInLayouts, StockValuesInEveryVariantAndLength) {
    const Variant variant = GetParam().variant;
    const std::int32_t length = GetParam().length;
    ExecutableImage image(test::BuildStockImage(variant, length));
    const CurrentValues values = ReadCurrentValues(image);
    ExpectStock(values);
    EXPECT_EQ(values.variant, variant);
    EXPECT_EQ(values.sizeVariant, length == kSizeVariantLength);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ReadCurrentValuesInLayouts, ::testing::ValuesIn(test::kVariantsAndLengths), test::LayoutName());

// The value read is the one planted at the game address, not a neighbour: change each
// planted value and see the change come through.
TEST(ReadCurrentValues, ReadsWhatIsPlantedNotTheStockConstants) {
    for (Variant variant : {Variant::Reference, Variant::Variant1, Variant::Variant4}) {
        ImageBuilder builder({.variant = variant, .fileSize = kSizeVariantLength, .plantStock = false});
        builder.PlantAnchor(test::kBuiltObjectCountAnchor, kObjectCountAnchor);
        builder.PlantInt(test::kBuiltObjectCountAnchor + kIdeCountAt, 5000);
        builder.PlantInt(test::kBuiltObjectCountAnchor + kTobjCountAt, 600);
        builder.PlantInt(test::kBuiltObjectCountAnchor + kTwoDfxCountAt, 9999);
        builder.PlantAnchor(test::kBuiltBoundsAnchor, kBoundsAnchor);
        builder.PlantFloat(test::kBuiltBoundsAnchor + kBoundsWestAt, -4000.5f);
        builder.PlantFloat(test::kBuiltBoundsAnchor + kBoundsEastAt, 4000.25f);
        builder.PlantFloat(test::kBuiltBoundsAnchor + kBoundsSouthAt, -3000.0f);
        builder.PlantFloat(test::kBuiltBoundsAnchor + kBoundsNorthAt, 3000.0f);
        builder.PlantInt(kIplSiteA, 12345);
        builder.PlantInt(kIplSiteB, 2500);
        builder.PlantFloat(kDrawDistanceFirst + kSizeVariantShift, 1.0f);
        builder.PlantFloat(kDrawDistanceSecond + kSizeVariantShift, 1500.5f);
        const std::array<std::uint8_t, 5> push{kPushImm32, 0x00, 0x01, 0x00, 0x00};
        builder.PlantBytes(kStreamingPush, push);
        for (std::size_t i = 0; i < kNodeSites.size(); ++i) {
            builder.PlantInt(kNodeSites[i].address, 100000 + static_cast<std::int32_t>(i));
        }
        ExecutableImage image(builder.Build());
        const CurrentValues v = ReadCurrentValues(image);
        EXPECT_EQ(v.objects.ide, 5000);
        EXPECT_EQ(v.objects.tobj, 600);
        EXPECT_EQ(v.objects.twoDfx, 9999);
        EXPECT_EQ(*v.bounds, (Bounds{3000.0f, -3000.0f, 4000.25f, -4000.5f}));
        EXPECT_FALSE(v.height.has_value());
        EXPECT_FALSE(v.ids.ids.has_value());
        EXPECT_FALSE(v.ids.txds.has_value());
        EXPECT_TRUE(v.redirected);  // no probe planted
        EXPECT_EQ(v.ipl.shownStatic, 12345);
        EXPECT_EQ(v.ipl.shownDynamic, 2500);
        EXPECT_EQ(v.ipl.drawDistance, 1500.5f);  // the second copy, 8 higher in this length
        EXPECT_EQ(v.streamingMb, 256);
        EXPECT_EQ(v.nodes, (NodeLimits{100000, 100001, 100002, 100003}));
    }
}

TEST(ReadStreamingMemory, ShortAndLongPush) {
    struct Case {
        std::array<std::uint8_t, 5> bytes;
        std::int32_t megabytes;
    };
    const Case cases[] = {
        {{0x6A, 0x2D, 0x00, 0x00, 0x00}, 45},
        {{0x6A, 0xC8, 0xFF, 0xFF, 0xFF}, 200},   // the short operand is unsigned, whatever follows it
        {{0x68, 0x00, 0x10, 0x00, 0x00}, 4096},
        {{0x68, 0x00, 0x08, 0x00, 0x00}, 2048},
        {{0x90, 0x2D, 0x00, 0x00, 0x00}, 45},
    };
    for (const Case& c : cases) {
        ImageBuilder builder({.variant = Variant::Variant2, .plantStock = false});
        builder.PlantBytes(kStreamingPush, c.bytes);
        ExecutableImage image(builder.Build());
        ReadSectionTable(image);
        EXPECT_EQ(ReadStreamingMemory(image), c.megabytes);
    }
}

// A missing anchor leaves its values absent and never leads to a read elsewhere.
TEST(ReadCurrentValues, MissingAnchorsLeaveTheirValuesAbsent) {
    ImageBuilder builder;
    const std::array<std::uint8_t, 1> broken{0x00};
    builder.Poke(builder.OffsetOf(test::kBuiltBoundsAnchor) + 3, broken);
    builder.Poke(builder.OffsetOf(test::kBuiltIdCountAnchor), broken);
    ExecutableImage image(builder.Build());
    const CurrentValues v = ReadCurrentValues(image);
    EXPECT_FALSE(v.bounds.has_value());
    EXPECT_FALSE(v.ids.ids.has_value());
    EXPECT_EQ(v.ids.txds, 1385);
    EXPECT_EQ(v.height, 80.0f);
    EXPECT_EQ(v.objects.ide, 3885);
}

// Whatever the file holds, opening it either reads values or refuses; nothing reads
// outside the buffer (the sanitizer build checks that part).
TEST(ReadCurrentValues, TruncatedAndRandomFilesNeverCrash) {
    const auto stock = test::BuildStockImage(Variant::Variant1);
    std::mt19937 random(7);
    std::vector<std::size_t> lengths{0, 1, 0x8D3, 0x8D4, 0x978, 0x978 + 40, 0x978 + 79, 0x978 + 80, 0xA18, 0xC00};
    for (int i = 0; i < 60; ++i) lengths.push_back(random() % stock.size());
    for (std::size_t length : lengths) {
        ExecutableImage image(std::vector<std::uint8_t>(stock.begin(), stock.begin() + static_cast<std::ptrdiff_t>(length)));
        try {
            ReadCurrentValues(image);
        } catch (const Refusal&) {
        } catch (const InvalidOffsetAbort&) {
        }
    }
    for (int i = 0; i < 20; ++i) {
        std::vector<std::uint8_t> noise(random() % 0x4000);
        for (auto& b : noise) b = static_cast<std::uint8_t>(random());
        // Keep a section table in some of them so the readers behind it run too.
        if (i % 2 == 0 && noise.size() > 0xC00) std::copy(stock.begin(), stock.begin() + 0xC00, noise.begin());
        ExecutableImage image(noise);
        try {
            ReadCurrentValues(image);
        } catch (const Refusal&) {
        } catch (const InvalidOffsetAbort&) {
        }
    }
}

}  // namespace
}  // namespace quindle
