/*
 * Checks the bounds update on images built in memory: the squared world, the values derived from
 * it, and the one-time rewriting of grid instructions so that they read one shared scale and
 * offset triple. Open supplies an image together with the builder that knows its layout, and
 * ReadWritten collects what an update stored. ExpectedAfterRedirect replays the redirect table on
 * the planted instructions as an independent model, and other tests use addresses and counts
 * written out as literals. The rest covers later updates, refusals that must leave the image
 * unchanged, and the accepted ranges of the fields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>

#include "io/file_io.h"
#include "limits/limit_table.h"
#include "patches/bounds.h"
#include "patches/open_sequence.h"
#include "patches/sites/sector_redirects.h"
#include "support/image_builder.h"
#include "support/layouts.h"
#include "support/stock_plants.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace quindle {
namespace {

using test::GridInstructionLayout;
using test::ImageBuilder;
using test::PlantedGridInstruction;

// The builder stays with its image because its OffsetOf turns addresses into buffer offsets for
// that variant and length; another layout's builder could point elsewhere.
struct Opened {
    ImageBuilder builder;
    ExecutableImage image;
};

// A length of 0 keeps the builder's natural size. The values are read here since the updates under
// test start from an opened image, so a snapshot taken after Open already includes whatever
// opening changed.
Opened Open(Variant variant = Variant::Reference, std::int32_t length = 0) {
    ImageBuilder builder({.variant = variant, .fileSize = length});
    ExecutableImage image(builder.Build());
    ReadCurrentValues(image);
    return {std::move(builder), std::move(image)};
}

float FloatAt(const ExecutableImage& image, std::int32_t offset) { return image.ReadFloat(offset); }

// The range is not checked: offset + n must not pass the end of the buffer.
std::vector<std::uint8_t> BytesAt(const std::vector<std::uint8_t>& bytes, std::int32_t offset, std::size_t n) {
    const auto begin = bytes.begin() + offset;
    return {begin, begin + static_cast<std::ptrdiff_t>(n)};
}

std::vector<std::uint8_t> BytesAt(const ExecutableImage& image, std::int32_t offset, std::size_t n) {
    return BytesAt(image.ImageData(), offset, n);
}

// Encodes the six bytes of an x87 fmul (D8 0D) or fadd (D8 05) with an absolute 32-bit address,
// low byte first. For example, a multiply by 0x68F668 gives D8 0D 68 F6 68 00. The operand is made
// unsigned first, so the shifts never carry a sign.
std::vector<std::uint8_t> Instruction(bool multiply, std::int32_t operand) {
    const auto a = static_cast<std::uint32_t>(operand);
    return {0xD8,
            static_cast<std::uint8_t>(multiply ? 0x0D : 0x05),
            static_cast<std::uint8_t>(a),
            static_cast<std::uint8_t>(a >> 8),
            static_cast<std::uint8_t>(a >> 16),
            static_cast<std::uint8_t>(a >> 24)};
}

// Every value the update writes, read back at the builder's places.
struct Written {
    // Values are kept under the anchor's name in the order of its write table, which differs
    // between anchors: InsetAnchor100 starts with east, BoundsAnchor with west.
    std::map<std::string, std::vector<float>> anchors;
    float scale, offsetX, offsetY, cell, height, zeroed, untouched;
    std::vector<float> sectorBounds;
};

Written ReadWritten(const Opened& o) {
    Written w{};
    // These must stand in the order of kBoundAnchorWrites, as one index picks both the place and
    // the group. A new anchor in that table needs its place added here, or the loop would run past
    // the array.
    const std::array<std::int32_t, 7> places{
        test::kBuiltInsetAnchor100, test::kBuiltBoundsAnchor,  test::kBuiltBoundsAnchor2,   test::kBuiltBoundsAnchor3,
        test::kBuiltInsetAnchor10,  test::kBuiltInsetAnchor50, test::kBuiltBoundsCodeAnchor};
    for (std::size_t i = 0; i < kBoundAnchorWrites.size(); ++i) {
        const AnchorWrites& group = kBoundAnchorWrites[i];
        for (std::size_t k = 0; k < group.count; ++k) {
            w.anchors[group.name].push_back(FloatAt(o.image, o.builder.OffsetOf(places[i] + group.writes[k].offset)));
        }
    }
    // The sector block is addressed from its anchor, 40 bytes after the scale, so the triple lies
    // at negative offsets from it. In the size variant the whole block sits 8 bytes higher.
    const std::int32_t sector = o.builder.OffsetOf(kSectorScale + (o.builder.sizeVariant() ? 8 : 0) + 40);
    w.scale = FloatAt(o.image, sector + kSectorScaleAt);
    w.offsetX = FloatAt(o.image, sector + kSectorOffsetXAt);
    w.offsetY = FloatAt(o.image, sector + kSectorOffsetYAt);
    w.cell = FloatAt(o.image, sector + kSectorCellSizeAt);
    for (std::int32_t at : {kSectorWestAt, kSectorEastAt, kSectorSouthAt, kSectorNorthAt}) {
        w.sectorBounds.push_back(FloatAt(o.image, sector + at));
    }
    w.height = FloatAt(o.image, o.builder.OffsetOf(test::kBuiltHeightAnchor + kHeightAt));
    w.zeroed = FloatAt(o.image, o.builder.OffsetOf(kBoundsZeroedFloat));
    // This float lies between two written ones in the same block, at 28 where the writes go to 24
    // and 32. It shows that the update does not simply fill the range.
    w.untouched = FloatAt(o.image, o.builder.OffsetOf(test::kBuiltInsetAnchor50 + 28));
    return w;
}

using WriteBoundsInLayouts = test::InLayouts;

TEST_P(WriteBoundsInLayouts, StockBoundsInEveryVariantAndLength) {
    const Variant variant = GetParam().variant;
    const std::int32_t length = GetParam().length;
    Opened o = Open(variant, length);
    WriteBounds(o.image, 2000, -2000, 1600, -2400, 80);
    const Written w = ReadWritten(o);
    // The bits are compared to pin the exact rounding of 1 / 50. The cell is the span of 4000
    // divided by 80, and the offsets are 2400 / 50 = 48 and 2000 / 50 = 40.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(w.scale), 0x3CA3D70Au);  // 0.02: bytes 0A D7 A3 3C
    EXPECT_EQ(w.offsetX, 48.0f);
    EXPECT_EQ(w.offsetY, 40.0f);
    EXPECT_EQ(w.cell, 50.0f);
    EXPECT_EQ(w.sectorBounds, (std::vector<float>{-2400, 1600, -2000, 2000}));
    // Insets move each edge towards the middle: 1600 - 100 = 1500 for east and -2400 + 100 = -2300
    // for west.
    EXPECT_EQ(w.anchors.at("InsetAnchor100"), (std::vector<float>{1500, -2300, 1900, -1900}));
    EXPECT_EQ(w.anchors.at("BoundsAnchor"), (std::vector<float>{-2400, 1600, -2000, 2000}));
    EXPECT_EQ(w.anchors.at("BoundsAnchor2"), (std::vector<float>{-2400, 1600, -2000, 2000}));
    EXPECT_EQ(w.anchors.at("BoundsAnchor3"), (std::vector<float>{-2400, 1600, -2000, 2000}));
    EXPECT_EQ(w.anchors.at("InsetAnchor10"), (std::vector<float>{-2390, 1590, -1990, 1990}));
    EXPECT_EQ(w.anchors.at("InsetAnchor50"), (std::vector<float>{1550, -2350, 1950, -1950}));
    // The code block holds the same four bounds three times, in the order west, south, east,
    // north.
    EXPECT_EQ(w.anchors.at("BoundsCodeAnchor"),
              (std::vector<float>{-2400, -2000, 1600, 2000, -2400, -2000, 1600, 2000, -2400, -2000, 1600, 2000}));
    EXPECT_EQ(w.height, 80.0f);
    EXPECT_EQ(w.zeroed, 0.0f);
    EXPECT_EQ(w.untouched, 12.5f);
    // Writing the bounds the image already had still redirects the instructions, so the flag
    // follows the first update and not a change of values.
    EXPECT_TRUE(IsRedirected(o.image));
}

INSTANTIATE_TEST_SUITE_P(Layouts, WriteBoundsInLayouts, ::testing::ValuesIn(test::kVariantsAndLengths),
                         test::LayoutName());

// The smaller extent is widened to the larger one, whichever it is; the grid follows.
TEST(WriteBounds, SquaresTheWorld) {
    struct Case {
        Bounds typed;
        Bounds squared;
    };
    // Widening keeps the centre. In the last row north to south spans 12000 and east to west 4000,
    // so 4000 is added on both sides: 1600 becomes 5600 and -2400 becomes -6400.
    const Case cases[] = {
        {{4000, -4000, 3000, -3000}, {4000, -4000, 4000, -4000}},
        {{3000, -3000, 4000, -4000}, {4000, -4000, 4000, -4000}},
        {{2000, -2000, 1600, -2400}, {2000, -2000, 1600, -2400}},
        {{10000, -2000, 1600, -2400}, {10000, -2000, 5600, -6400}},
    };
    for (const Case& c : cases) {
        Opened o = Open();
        WriteBounds(o.image, c.typed.north, c.typed.south, c.typed.east, c.typed.west, 500);
        EXPECT_EQ(ReadBounds(o.image), c.squared);
        const Written w = ReadWritten(o);
        // The grid has 80 cells a side, so the last row above gives 12000 / 80 = 150.
        const float cell = (c.squared.north - c.squared.south) / 80;
        EXPECT_EQ(w.cell, cell);
        // The quotient is formed in long double and narrowed once. Computing in float all the way
        // could differ in the last bit, and these are exact comparisons.
        EXPECT_EQ(w.scale, static_cast<float>(1.0L / cell));
        EXPECT_EQ(w.offsetX, static_cast<float>(c.squared.west / (-1.0L * cell)));
        EXPECT_EQ(w.height, 500.0f);
    }
    Opened o = Open();
    WriteBounds(o.image, 4000, -4000, 3000, -3000, 80);
    const Written w = ReadWritten(o);
    EXPECT_EQ(w.scale, 0.01f);
    EXPECT_EQ(w.offsetX, 40.0f);
    EXPECT_EQ(w.offsetY, 40.0f);
}

TEST(WriteBounds, HeightIsStoredBitForBit) {
    Opened o = Open();
    WriteBounds(o.image, 2000, -2000, 1600, -2400, 80000);
    EXPECT_EQ(BytesAt(o.image, o.builder.OffsetOf(test::kBuiltHeightAnchor + kHeightAt), 4),
              (std::vector<std::uint8_t>{0x00, 0x40, 0x9C, 0x47}));
}

// What each planted grid instruction must hold after the first update, worked out from
// the layout: listed hits move to the shared triple, row 10 re-points two readers of the
// shared scale, everything else (unlisted and hidden occurrences) keeps its bytes.
struct ExpectedRedirect {
    std::map<std::int32_t, std::vector<std::uint8_t>> bytes;  // by reference address
    int writes = 0;                                           // instructions rewritten
};

// Replays the table on a map of planted instructions instead of on image bytes, so a wrong hit in
// the real search shows up as a difference. The result depends on order, because later rows search
// what earlier rows have left.
ExpectedRedirect ExpectedAfterRedirect(bool sizeVariant) {
    const auto layout = GridInstructionLayout(sizeVariant);
    // In the size variant, operands from kSizeVariantOperandsFrom on lie 8 higher: 0x68F660
    // becomes 0x68F668, while 0x68B4C8 stays. The layout's own operands are already shifted and
    // must not pass through here again.
    const auto operand = [&](std::int32_t a) { return sizeVariant && a >= kSizeVariantOperandsFrom ? a + 8 : a; };
    std::map<std::int32_t, std::vector<std::uint8_t>> expected;
    int writes = 0;
    for (const auto& g : layout) expected[g.address] = Instruction(g.multiply, g.operand);
    // Hits are looked up in the current state of the map, so instructions moved by an earlier row
    // count. Hidden ones are left out, since including them would shift the index of the hits
    // after them.
    const auto found = [&](bool multiply, std::int32_t op) {
        std::vector<std::int32_t> hits;
        for (const auto& g : layout) {
            if (!g.hidden && expected[g.address] == Instruction(multiply, op)) hits.push_back(g.address);
        }
        return hits;  // the layout is in ascending address order
    };
    const auto rewrite = [&](bool multiply, const RedirectPattern& p, std::int32_t to) {
        // The hits are listed once before the first rewrite. Searching again between ranges would
        // renumber them, as rewritten instructions no longer match the pattern.
        const auto hits = found(multiply, operand(p.operand));
        for (int r = 0; r < p.rangeCount; ++r) {
            // Both ends of a range are included, and at() throws if the layout has fewer hits than
            // the table asks for.
            for (int h = p.ranges[static_cast<std::size_t>(r)].first; h <= p.ranges[static_cast<std::size_t>(r)].last;
                 ++h) {
                expected[hits.at(static_cast<std::size_t>(h))] = Instruction(multiply, operand(to));
                ++writes;
            }
        }
    };
    const auto row = [&](const RedirectRow& r) {
        rewrite(true, r.multiply, kSectorScale);
        rewrite(false, r.addX, kSectorOffsetX);
        rewrite(false, r.addY, kSectorOffsetY);
    };
    for (const auto& r : kRedirectRowsBefore) row(r);
    // Row 10 has to run between the two groups: it picks its hits by position among the readers of
    // the shared scale, and the rows before it have added to those readers.
    rewrite(true, kRow10Multiply, kRow10Target);
    for (const auto& r : kRedirectRowsAfter) row(r);
    return {expected, writes};
}

TEST(RedirectSectorConstants, RewritesExactlyTheListedHits) {
    for (std::int32_t length : {0, kSizeVariantLength}) {
        for (Variant variant : {Variant::Reference, Variant::Variant1, Variant::Variant3}) {
            SCOPED_TRACE(std::string(VariantName(variant)) + " " + std::to_string(length));
            Opened o = Open(variant, length);
            const bool sizeVariant = length == kSizeVariantLength;
            const auto before = o.image.ImageData();
            // The east to west span is the larger one here, but the redirects do not depend on the
            // bounds.
            WriteBounds(o.image, 3000, -3000, 4000, -4000, 80);
            const ExpectedRedirect expected = ExpectedAfterRedirect(sizeVariant);
            EXPECT_EQ(expected.writes, 316);
            int changed = 0;
            int expectedChanged = 0;
            for (const auto& [address, bytes] : expected.bytes) {
                const std::int32_t at = o.builder.OffsetOf(address);
                // Six bytes cover the whole instruction, so both a changed opcode and a changed
                // address would be noticed. Unlisted and hidden instructions are in the map too
                // and must keep their bytes.
                EXPECT_EQ(BytesAt(o.image, at, 6), bytes) << std::hex << address;
                changed += BytesAt(o.image, at, 6) != BytesAt(before, at, 6);
                expectedChanged += bytes != BytesAt(before, at, 6);
            }
            // Row 10 may point a reader back at row 4's copy that row 4 itself had moved away.
            EXPECT_EQ(changed, expectedChanged);
            // The 316 counts writes, while this counts instructions that differ from before. An
            // instruction written twice adds two there but at most one here, so the floor lies two
            // lower.
            EXPECT_GE(changed, 314);
        }
    }
}

// The three examples, byte for byte over the whole image: the grid instructions as the
// redirect table leaves them, every value site with the values worked out by hand, and no
// other byte changed. Offsets are those of the anchor table, written out again here.
TEST(WriteBounds, ExamplesByteForByte) {
    struct Example {
        Bounds typed;
        float height;
        Bounds squared;
        std::uint32_t scaleBits;  // 1 / D
        float offsetX, offsetY, cell;
    };
    // The second and third examples square to the same world from opposite sides, so they must
    // give the same grid and differ only in height.
    const Example examples[] = {
        {{2000, -2000, 1600, -2400}, 80, {2000, -2000, 1600, -2400}, 0x3CA3D70Au, 48, 40, 50},
        {{4000, -4000, 3000, -3000}, 500, {4000, -4000, 4000, -4000}, 0x3C23D70Au, 40, 40, 100},
        {{3000, -3000, 4000, -4000}, 80000, {4000, -4000, 4000, -4000}, 0x3C23D70Au, 40, 40, 100},
    };
    for (std::int32_t length : {0, kSizeVariantLength}) {
        for (const Example& x : examples) {
            SCOPED_TRACE("N " + std::to_string(x.typed.north) + " E " + std::to_string(x.typed.east) + " length " +
                         std::to_string(length));
            Opened o = Open(Variant::Variant1, length);
            // The expectation starts from the opened image, not from the builder's bytes, so that
            // changes made by opening are not mistaken for effects of the update.
            std::vector<std::uint8_t> expected = o.image.ImageData();
            const auto put = [&](std::int32_t address, std::vector<std::uint8_t> bytes) {
                std::copy(bytes.begin(), bytes.end(), expected.begin() + o.builder.OffsetOf(address));
            };
            const auto putFloat = [&](std::int32_t address, float value) {
                const auto bits = std::bit_cast<std::uint32_t>(value);
                put(address, {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                              static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)});
            };
            for (const auto& [address, bytes] : ExpectedAfterRedirect(length == kSizeVariantLength).bytes) {
                put(address, bytes);
            }
            const auto [n, s, e, w] = x.squared;
            // This float is set to zero whatever the bounds are, and its address is the same for
            // both lengths.
            putFloat(0x69CC5C, 0);
            // Offsets count from the start of each anchor. With the squared bounds of the second
            // example, e - 100 is 3900 and w + 100 is -3900.
            const std::pair<std::int32_t, std::vector<std::pair<std::int32_t, float>>> sites[] = {
                {test::kBuiltInsetAnchor100, {{8, e - 100}, {12, w + 100}, {16, n - 100}, {20, s + 100}}},
                {test::kBuiltBoundsAnchor, {{8, w}, {12, e}, {16, s}, {20, n}}},
                {test::kBuiltBoundsAnchor2, {{8, w}, {12, e}, {16, s}, {20, n}}},
                {test::kBuiltBoundsAnchor3, {{20, w}, {24, e}, {28, s}, {32, n}}},
                {test::kBuiltInsetAnchor10, {{24, w + 10}, {28, e - 10}, {32, s + 10}, {36, n - 10}}},
                {test::kBuiltInsetAnchor50, {{16, e - 50}, {20, w + 50}, {24, n - 50}, {32, s + 50}}},
                {test::kBuiltBoundsCodeAnchor,
                 {{13, w},
                  {23, s},
                  {41, e},
                  {51, n},
                  {95, w},
                  {105, s},
                  {131, e},
                  {141, n},
                  {360, w},
                  {370, s},
                  {388, e},
                  {398, n}}},
                {(length ? 0x691254 : 0x69124C) + 40,
                 {{-40, std::bit_cast<float>(x.scaleBits)},
                  {-36, x.offsetX},
                  {-32, x.offsetY},
                  {232, w},
                  {236, e},
                  {240, s},
                  {244, n},
                  {248, x.cell}}},
                {test::kBuiltHeightAnchor, {{8, x.height}}},
            };
            for (const auto& [anchor, writes] : sites) {
                for (const auto& [offset, value] : writes) putFloat(anchor + offset, value);
            }

            WriteBounds(o.image, x.typed.north, x.typed.south, x.typed.east, x.typed.west, x.height);
            const auto& actual = o.image.ImageData();
            // The sizes must agree first, since mismatch walks the expected bytes for the length
            // of the actual ones without checking their end.
            ASSERT_EQ(actual.size(), expected.size());
            const auto [a, b] = std::mismatch(actual.begin(), actual.end(), expected.begin());
            EXPECT_TRUE(a == actual.end()) << "first difference at buffer offset " << std::hex << (a - actual.begin());
        }
    }
}

// The instructions that read the shared triple after the first update, counted by their bytes
// at the triple's literal addresses: the redirect table's 157 multiplies, 79 x adds and 78 y adds
// (316 with row 10's two); in the executable told by its length the triple, and every copy from
// row 7's on, lies 8 higher, while rows 1 to 6 and row 10's target keep their addresses.
TEST(RedirectSectorConstants, InstructionCountsAtLiteralAddresses) {
    for (std::int32_t length : {0, kSizeVariantLength}) {
        SCOPED_TRACE(length);
        const bool sizeVariant = length == kSizeVariantLength;
        Opened o = Open(Variant::Reference, length);
        const std::int32_t scale = sizeVariant ? 0x691254 : 0x69124C;
        const std::int32_t row7 = sizeVariant ? 0x68F668 : 0x68F660;
        const auto count = [&](bool multiply, std::int32_t operand) {
            return static_cast<int>(o.image.FindAllBytes(Instruction(multiply, operand)).size());
        };
        // Some instructions read these addresses without being listed, so counts are taken
        // beforehand and the checks below look at the difference. The shared offsets have no
        // readers yet and need no such base.
        const int readers = count(true, scale);
        const int row4 = count(true, 0x68AE88);
        const int row6 = count(true, 0x68B4C8);
        const int row7Before = count(true, row7);
        EXPECT_EQ(count(false, scale + 4), 0);
        EXPECT_EQ(count(false, scale + 8), 0);
        if (sizeVariant) {
            // The unshifted address must not occur in this layout; otherwise a search that forgot
            // the shift could still find something.
            EXPECT_EQ(count(true, 0x68F660), 0);
        }

        WriteBounds(o.image, 4000, -4000, 3000, -3000, 80);
        EXPECT_EQ(count(true, scale), readers + 157 - 2);
        EXPECT_EQ(count(false, scale + 4), 79);
        EXPECT_EQ(count(false, scale + 8), 78);
        // Row 4 moves four readers away, and row 10 then points two readers of the shared scale at
        // this copy, so the net loss is two.
        EXPECT_EQ(count(true, 0x68AE88), row4 - 4 + 2);
        EXPECT_EQ(count(true, 0x68B4C8), row6 - 12);
        EXPECT_EQ(count(true, row7), row7Before - 12);
        if (sizeVariant) {
            // An update that ignored the shift would leave readers at the addresses of the other
            // layout.
            EXPECT_EQ(count(true, 0x69124C), 0);
            EXPECT_EQ(count(false, 0x691250), 0);
        }
    }
}

TEST(RedirectSectorConstants, SizeVariantOperands) {
    Opened o = Open(Variant::Reference, kSizeVariantLength);
    const auto layout = GridInstructionLayout(true);
    EXPECT_TRUE(std::any_of(layout.begin(), layout.end(), [](const auto& g) {
        return g.operand == 0x68F668 && g.multiply;
    })) << "row 7's multiply is searched as D8 0D 68 F6 68 00";
    WriteBounds(o.image, 2000, -2000, 1600, -2400, 80);
    // The table moves 157 multiplies to the shared scale, so more than 150 must be found there;
    // the exact number is checked in the test above.
    EXPECT_GT(o.image.FindAllBytes(Instruction(true, 0x691254)).size(), 300u / 2);
    EXPECT_FALSE(o.image.FindAllBytes(Instruction(false, 0x691258)).empty());
    EXPECT_FALSE(o.image.FindAllBytes(Instruction(false, 0x69125C)).empty());
    EXPECT_TRUE(o.image.FindAllBytes(Instruction(true, kSectorScale)).empty());
}

// Once redirected, an image keeps its instructions: a second update, or one after a save
// and a reopen, only writes values.
TEST(WriteBounds, LaterUpdatesOnlyWriteValues) {
    Opened o = Open();
    WriteBounds(o.image, 4000, -4000, 3000, -3000, 80);
    test::TempDir dir;
    ASSERT_TRUE(WriteWholeFile(dir / "gta-vc.exe", o.image.ImageData()));

    ExecutableImage reopened;
    ASSERT_TRUE(reopened.LoadImage(dir / "gta-vc.exe"));
    ReadCurrentValues(reopened);
    EXPECT_TRUE(IsRedirected(reopened));
    // The image still in memory and the one loaded from disk must behave alike. The second has
    // just its bytes to tell that the redirect was done.
    for (ExecutableImage* image : {&o.image, &reopened}) {
        const auto before = image->ImageData();
        WriteBounds(*image, 6000, -6000, 6000, -6000, 900);
        EXPECT_EQ(*ReadBounds(*image), (Bounds{6000, -6000, 6000, -6000}));
        // Running the redirect again would be wrong, not just wasted: the hits are chosen by
        // position, and the first pass has changed which instructions match.
        for (const auto& g : GridInstructionLayout(false)) {
            const std::int32_t at = o.builder.OffsetOf(g.address);
            EXPECT_EQ(BytesAt(*image, at, 6), BytesAt(before, at, 6));
        }
        // Nothing but the 46 four-byte values can have changed.
        std::size_t changed = 0;
        // The 46 values are 36 in the seven bound anchors, 8 in the sector block, the height and
        // the zeroed float. Many of their bytes may stay equal, so 184 is an upper limit.
        for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] != image->ImageData()[i];
        EXPECT_GT(changed, 0u);
        EXPECT_LE(changed, 46u * 4);
    }
}

TEST(WriteBounds, MissingAnchorOrInstructionsChangesNothing) {
    // One entry for each of the nine anchors; the loop below runs once more than this list for the
    // case with too few instructions.
    std::vector<std::pair<std::string, std::int32_t>> breaks;
    for (std::int32_t place : {test::kBuiltInsetAnchor100, test::kBuiltBoundsAnchor, test::kBuiltBoundsAnchor2,
                               test::kBuiltBoundsAnchor3, test::kBuiltInsetAnchor10, test::kBuiltInsetAnchor50,
                               test::kBuiltBoundsCodeAnchor, kSectorScale + 40, test::kBuiltHeightAnchor}) {
        breaks.emplace_back("anchor", place);
    }
    const auto layout = GridInstructionLayout(false);
    std::vector<std::int32_t> row9;
    for (const auto& g : layout) {
        // Index 8 is the ninth row. Hidden instructions are skipped because breaking them would
        // not lower the number of hits.
        if (g.multiply && !g.hidden && g.operand == kRedirectRowsBefore[8].multiply.operand) row9.push_back(g.address);
    }
    ASSERT_GT(row9.size(), 31u);
    for (std::size_t i = 0; i < breaks.size() + 1; ++i) {
        // A new builder for each round keeps the damage to one place, so a refusal can be traced
        // to that single break.
        ImageBuilder builder;
        const std::array<std::uint8_t, 1> broken{0x90};
        std::string kind = "row 9 fmul";
        std::int32_t address = 0;
        if (i < breaks.size()) {
            std::tie(kind, address) = breaks[i];
            // The second byte of the pattern is damaged, so the anchor is not found although the
            // bytes around it are still there.
            builder.Poke(builder.OffsetOf(address) + 1, broken);
        } else {
            // Leave 30 of row 9's multiplies where hits 0 to 30 are needed.
            for (std::size_t k = 30; k < row9.size(); ++k) builder.Poke(builder.OffsetOf(row9[k]) + 1, broken);
        }
        ExecutableImage image(builder.Build());
        ReadCurrentValues(image);
        // The snapshot is taken after opening, so the comparison at the end covers the update
        // alone.
        const auto before = image.ImageData();
        try {
            // In the last round all anchors are present, so the refusal can come only from the
            // missing multiply.
            WriteBounds(image, 4000, -4000, 3000, -3000, 80);
            ADD_FAILURE() << kind << " " << std::hex << address << " broken, yet the update went through";
        } catch (const Refusal& refusal) {
            EXPECT_NE(std::string(refusal.what()).find("Nothing was changed"), std::string::npos);
        }
        // The message alone would not prove it: an update that had already written some anchors or
        // instructions before refusing would differ here.
        EXPECT_EQ(image.ImageData(), before) << kind << " " << std::hex << address;
    }
}

// The ranges of the five fields, checked on the value narrowed to single precision.
TEST(BoundRanges, EdgesAndRounding) {
    struct Case {
        const char* text;
        Range<float> range;
        bool accepted;
    };
    // Near 1000000 floats are 0.0625 apart, so 1000000.01 becomes 1000000 and passes, while
    // 1000000.1 becomes 1000000.125 and fails. Near 80000 the step is about 0.0078, so 80000.01
    // remains above the limit. 1e300 does not fit a float at all.
    const Case cases[] = {
        {"2000", FloatRangeOf(Limit::North), true},       {"1000000", FloatRangeOf(Limit::North), true},
        {"1000000.01", FloatRangeOf(Limit::North), true}, {"1000000.1", FloatRangeOf(Limit::North), false},
        {"1999.99", FloatRangeOf(Limit::North), false},   {"-2000", FloatRangeOf(Limit::South), true},
        {"-1000000", FloatRangeOf(Limit::South), true},   {"-1999", FloatRangeOf(Limit::South), false},
        {"1600", FloatRangeOf(Limit::East), true},        {"1599.99", FloatRangeOf(Limit::East), false},
        {"-2400", FloatRangeOf(Limit::West), true},       {"-1000000.1", FloatRangeOf(Limit::West), false},
        {"80", FloatRangeOf(Limit::Height), true},        {"80000", FloatRangeOf(Limit::Height), true},
        {"80000.01", FloatRangeOf(Limit::Height), false}, {"79.999", FloatRangeOf(Limit::Height), false},
        {"", FloatRangeOf(Limit::North), false},          {"north", FloatRangeOf(Limit::North), false},
        {"4e3", FloatRangeOf(Limit::North), true},        {"1e300", FloatRangeOf(Limit::North), false},
    };
    for (const Case& c : cases) {
        bool accepted = true;
        try {
            // The result is not needed: acceptance shows by the absence of EConvertError, and
            // another kind of exception would escape and fail the test.
            ToCheckedFloat(c.text, '.', c.range);
        } catch (const EConvertError&) {
            accepted = false;
        }
        EXPECT_EQ(accepted, c.accepted) << c.text;
    }
    EXPECT_EQ(ToCheckedFloat("2000,5", ',', FloatRangeOf(Limit::North)), 2000.5f);
    // The separator passed in is the only one accepted; a point is not taken as a fallback when a
    // comma is expected.
    EXPECT_THROW(ToCheckedFloat("2000.5", ',', FloatRangeOf(Limit::North)), EConvertError);
}

}  // namespace
}  // namespace quindle
