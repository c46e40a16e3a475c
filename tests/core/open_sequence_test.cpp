#include <gtest/gtest.h>

#include <random>

#include "patches/bounds.h"
#include "patches/ipl_limits.h"
#include "patches/map_limits.h"
#include "patches/node_limits.h"
#include "patches/open_sequence.h"
#include "patches/streaming_memory.h"
#include "pe/section_table.h"
#include "support/image_builder.h"
#include "support/layouts.h"

namespace quindle {
namespace {

using test::ImageBuilder;

// The game's own values, in the order of Limit: bounds N S E W and height; IDE, TOBJ, 2dfx, ID,
// TXD; IPL static, dynamic, draw distance; streaming MB; pointer, entry, collision, object nodes.
const LimitValues kStock{
    {2000, -2000, 1600, -2400, 80, 3885, 385, 1210, 6500, 1385, 7000, 2340, 300, 45, 50000, 3200, 4400, 460}};

void ExpectStock(const CurrentValues& v) {
    for (const LimitRow& row : kLimitTable) EXPECT_EQ(v.values[row.limit], kStock[row.limit]) << row.KeyName();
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

INSTANTIATE_TEST_SUITE_P(Layouts, ReadCurrentValuesInLayouts, ::testing::ValuesIn(test::kVariantsAndLengths),
                         test::LayoutName());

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
        // Height, ID and TXD counts absent: their anchors are not planted. The draw distance is
        // the second copy, 8 higher in this length.
        const LimitValues planted{{3000, -3000, 4000.25, -4000.5, std::nullopt, 5000, 600, 9999, std::nullopt,
                                   std::nullopt, 12345, 2500, 1500.5, 256, 100000, 100001, 100002, 100003}};
        for (const LimitRow& row : kLimitTable) EXPECT_EQ(v.values[row.limit], planted[row.limit]) << row.KeyName();
        EXPECT_TRUE(v.redirected);  // no probe planted
    }
}

TEST(ReadStreamingMemory, ShortAndLongPush) {
    struct Case {
        std::array<std::uint8_t, 5> bytes;
        std::int32_t megabytes;
    };
    const Case cases[] = {
        {{0x6A, 0x2D, 0x00, 0x00, 0x00}, 45},
        {{0x6A, 0xC8, 0xFF, 0xFF, 0xFF}, 200},  // the short operand is unsigned, whatever follows it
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
    for (const Limit bound : {Limit::North, Limit::South, Limit::East, Limit::West}) {
        EXPECT_FALSE(v.values[bound].has_value());
    }
    EXPECT_FALSE(v.values[Limit::Ids].has_value());
    EXPECT_EQ(v.values[Limit::Txds], 1385);
    EXPECT_EQ(v.values[Limit::Height], 80.0);
    EXPECT_EQ(v.values[Limit::Ide], 3885);
}

// Whatever the file holds, opening it either reads values or refuses; nothing reads
// outside the buffer (the sanitizer build checks that part).
TEST(ReadCurrentValues, TruncatedAndRandomFilesNeverCrash) {
    const auto stock = test::BuildStockImage(Variant::Variant1);
    std::mt19937 random(7);
    std::vector<std::size_t> lengths{0, 1, 0x8D3, 0x8D4, 0x978, 0x978 + 40, 0x978 + 79, 0x978 + 80, 0xA18, 0xC00};
    for (int i = 0; i < 60; ++i) lengths.push_back(random() % stock.size());
    for (std::size_t length : lengths) {
        ExecutableImage image(
            std::vector<std::uint8_t>(stock.begin(), stock.begin() + static_cast<std::ptrdiff_t>(length)));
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
