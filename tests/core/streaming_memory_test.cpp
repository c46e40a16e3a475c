/*
 * Checks the patch that sets the streaming memory in megabytes, stored in the code both as the
 * operand of a push and as a byte count. The first patch replaces the two-byte push with the
 * five-byte form, so the code behind it moves 3 bytes on; later patches find the long form and
 * rewrite only the two numbers. Each test patches an opened stock image in memory and compares its
 * bytes with a snapshot or with a separately built expectation.
 */
#include <gtest/gtest.h>

#include "patches/open_sequence.h"
#include "patches/streaming_memory.h"
#include "support/expected_limits.h"
#include "support/layouts.h"

namespace quindle {
namespace {

using test::DifferingOffsets;
using test::ExpectStreamingUpdate;
using test::OpenStockImage;

// Both ends are included, so 0x41078A to 0x4107F2 gives 0x68 + 1 = 105 bytes.
std::vector<std::uint8_t> GameBytes(const ExecutableImage& image, std::int32_t first, std::int32_t last) {
    std::vector<std::uint8_t> bytes;
    for (std::int32_t a = first; a <= last; ++a) bytes.push_back(image.ReadByte(a));
    return bytes;
}

// Little-endian, as x86 stores it. The top byte is made unsigned before the shift, because a byte
// promoted to int would run into the sign bit.
std::int32_t IntIn(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

using PatchStreamingMemoryInLayouts = test::InLayouts;

TEST_P(PatchStreamingMemoryInLayouts, WideningIn64MbInEveryVariantAndLength) {
    const Variant variant = GetParam().variant;
    const std::int32_t length = GetParam().length;
    auto [builder, image] = OpenStockImage(variant, length);
    const auto opened = image.ImageData();
    PatchStreamingMemory(image, 64);
    EXPECT_EQ(image.ImageData(), ExpectStreamingUpdate(builder, opened, 64, true));
    // A fresh image built from the bytes alone shows that the value can be read back without
    // anything the patched object remembers.
    ExecutableImage reopened(image.ImageData());
    EXPECT_EQ(ReadCurrentValues(reopened).values[Limit::StreamingMb], 64);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PatchStreamingMemoryInLayouts, ::testing::ValuesIn(test::kVariantsAndLengths),
                         test::LayoutName());

// The widening byte by byte, at the game's addresses: the push becomes 68 40 00 00 00, the
// 105 bytes that stood at 0x41078A..0x4107F2 stand at 0x41078D..0x4107F5 with their three
// displacements 3 smaller, and the byte count lands at 0x4107A2. Nothing else changes.
TEST(PatchStreamingMemory, WideningWritesExactlyTheseBytes) {
    auto [builder, image] = OpenStockImage();
    const ExecutableImage before = image;
    const auto block = GameBytes(image, 0x41078A, 0x4107F2);
    ASSERT_EQ(block.size(), 105u);

    PatchStreamingMemory(image, 64);

    EXPECT_EQ(GameBytes(image, 0x410788, 0x41078C), (std::vector<std::uint8_t>{0x68, 0x40, 0x00, 0x00, 0x00}));
    EXPECT_EQ(image.ReadInt(0x4107A2), 67108864);
    // The block as it must stand now: displacements 3 smaller, and the new byte count.
    auto expected = block;
    const auto setInt = [&expected](std::size_t at, std::int32_t value) {
        for (std::size_t i = 0; i < 4; ++i)
            expected[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    };
    // These displacements count from the end of their own instruction to a target that stays put,
    // so moving the instruction 3 bytes on takes 3 off each. Sites are addresses before the move:
    // 0x4107A4 is index 26 of the block and is read at 0x4107A7 afterwards.
    for (const std::int32_t site : {0x4107A4, 0x4107D7, 0x4107E8}) {
        const auto at = static_cast<std::size_t>(site - 0x41078A);
        setInt(at, IntIn(block, at) - 3);
        EXPECT_EQ(image.ReadInt(site + 3), before.ReadInt(site) - 3) << std::hex << site;
    }
    // The index comes from the old address: 0x41079F is byte 21 of the block, which lands at
    // 0x41078D + 21 = 0x4107A2.
    setInt(0x41079F - 0x41078A, 67108864);
    EXPECT_EQ(GameBytes(image, 0x41078D, 0x4107F5), expected);

    for (const std::int32_t offset : DifferingOffsets(before.ImageData(), image.ImageData())) {
        EXPECT_GE(offset, image.ToImageOffset(0x410788));
        EXPECT_LE(offset, image.ToImageOffset(0x4107F5));
    }
}

TEST(PatchStreamingMemory, LaterUpdatesWriteOnlyTheTwoNumbers) {
    auto [builder, image] = OpenStockImage(Variant::Variant3);
    PatchStreamingMemory(image, 64);
    const auto widened = image.ImageData();
    PatchStreamingMemory(image, 100);
    EXPECT_EQ(image.ImageData(), ExpectStreamingUpdate(builder, widened, 100, false));
    for (const std::int32_t offset : DifferingOffsets(widened, image.ImageData())) {
        // The comparison above fixes the values; this loop separately confines the changes to two
        // four-byte fields.
        const bool inOperand =
            offset >= image.ToImageOffset(kStreamingOperand) && offset < image.ToImageOffset(kStreamingOperand) + 4;
        const bool inByteCount =
            offset >= image.ToImageOffset(kStreamingByteCount) && offset < image.ToImageOffset(kStreamingByteCount) + 4;
        EXPECT_TRUE(inOperand || inByteCount) << offset;
    }
    EXPECT_EQ(ReadStreamingMemory(image), 100);
}

TEST(PatchStreamingMemory, TheRangeEnds) {
    struct Case {
        std::int32_t megabytes;
        std::uint32_t byteCount;
    };
    // A short push sign-extends its byte, so 127 is the last value it could hold and 128 needs the
    // wide operand. 2048 MB is 2^31 bytes, one more than a signed int holds, hence the unsigned
    // comparison.
    for (const Case c : {Case{45, 0x2D00000u}, Case{127, 0x7F00000u}, Case{128, 0x8000000u}, Case{2048, 0x80000000u}}) {
        SCOPED_TRACE(c.megabytes);
        auto [builder, image] = OpenStockImage();
        PatchStreamingMemory(image, c.megabytes);
        EXPECT_EQ(image.ReadInt(kStreamingOperand), c.megabytes);
        EXPECT_EQ(static_cast<std::uint32_t>(image.ReadInt(kStreamingByteCount)), c.byteCount);
        EXPECT_EQ(ReadStreamingMemory(image), c.megabytes);
    }
}

// An executable whose instruction is neither form of the push is left alone.
TEST(PatchStreamingMemory, NoPushNoChange) {
    auto [builder, image] = OpenStockImage();
    // 0x90 is a one-byte nop, so the patch has no operand to widen or rewrite.
    image.WriteByte(kStreamingPush, 0x90);
    const auto before = image.ImageData();
    EXPECT_THROW(PatchStreamingMemory(image, 64), Refusal);
    EXPECT_EQ(image.ImageData(), before);
}

}  // namespace
}  // namespace quindle
