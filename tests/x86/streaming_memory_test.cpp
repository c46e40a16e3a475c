#include <gtest/gtest.h>

#include "core/streaming_memory.h"
#include "support/expected_limits.h"
#include "x86/layouts.h"
#include "x86/processor.h"

namespace quindle {
namespace {

using testing::Decoded;
using testing::DecodedStream;
using testing::Disassembler;
using testing::Layout;

// From the push through the last byte of the code the widening moves.
constexpr std::int32_t kShortLength = kStreamingBlockLast + 1 - kStreamingPush;
constexpr std::int32_t kLongLength = kShortLength + kPushWidening;

class WidenedPush : public ::testing::TestWithParam<Layout> {
protected:
    // The push and the code behind it as whole instructions, ending exactly at the block's end.
    DecodedStream Decode(const ExecutableImage& image, std::int32_t length) const {
        DecodedStream stream = disassembler_.StreamAt(image, kStreamingPush, length);
        EXPECT_TRUE(stream.complete) << "no instruction at 0x" << std::hex << stream.stoppedAt;
        return stream;
    }

    Disassembler disassembler_;
};

void ExpectPush(const Decoded& d, std::int32_t size, std::int64_t value) {
    EXPECT_EQ(d.mnemonic, "push") << d.Text();
    EXPECT_EQ(d.size, size) << d.Text();
    ASSERT_EQ(d.operandList.size(), 1u) << d.Text();
    EXPECT_EQ(d.operandList[0].kind, testing::DecodedOperand::Kind::Immediate) << d.Text();
    // The processor sign-extends a push's operand; the count is read unsigned.
    EXPECT_EQ(static_cast<std::uint32_t>(d.operandList[0].immediate), static_cast<std::uint32_t>(value)) << d.Text();
}

// After the push, the code reads as it did, 3 bytes higher: same instructions, same operands,
// the calls (printed with their absolute targets) reaching where they reached; only the byte
// count's push carries the new count.
void ExpectMovedIntact(const DecodedStream& before, const DecodedStream& after, std::int32_t megabytes) {
    ASSERT_EQ(after.instructions.size(), before.instructions.size());
    const Decoded& oldCount = before.Holding(kStreamingByteCount - kPushWidening);
    int calls = 0;
    for (std::size_t i = 1; i < before.instructions.size(); ++i) {
        const Decoded& b = before.instructions[i];
        const Decoded& a = after.instructions[i];
        SCOPED_TRACE(::testing::Message() << b.Text() << " at 0x" << std::hex << b.address);
        EXPECT_EQ(a.address, b.address + kPushWidening);
        EXPECT_EQ(a.size, b.size);
        EXPECT_EQ(a.mnemonic, b.mnemonic);
        if (b.address == oldCount.address) {
            ExpectPush(a, 5, static_cast<std::int64_t>(std::uint32_t(megabytes) << 20));
            continue;
        }
        EXPECT_EQ(a.operands, b.operands);
        if (b.mnemonic == "call") {
            ++calls;
            ASSERT_TRUE(a.relativeBranch && b.relativeBranch);
            EXPECT_EQ(a.operandList.at(0).immediate, b.operandList.at(0).immediate) << "call target";
        }
    }
    EXPECT_EQ(calls, 3);
}

TEST_P(WidenedPush, TheMovedCodeDecodesAsBeforeThreeBytesHigher) {
    auto [builder, image] = testing::OpenStockImage(GetParam().variant, GetParam().length);
    const DecodedStream before = Decode(image, kShortLength);
    ASSERT_FALSE(before.instructions.empty());
    ExpectPush(before.instructions[0], 2, ReadStreamingMemory(image));
    ExpectPush(before.Holding(kStreamingByteCount - kPushWidening), 5,
               static_cast<std::int64_t>(std::uint32_t(ReadStreamingMemory(image)) << 20));
    // The three calls the widening adjusts are the block's relative branches.
    for (const std::int32_t site : kStreamingDisplacements) {
        const Decoded& call = before.Holding(site);
        EXPECT_EQ(call.mnemonic, "call");
        EXPECT_EQ(call.End(), site + 4) << "the displacement is the call's last four bytes";
    }

    for (const std::int32_t megabytes : {64, 2048}) {
        SCOPED_TRACE(megabytes);
        ExecutableImage widened = image;
        PatchStreamingMemory(widened, megabytes);
        const DecodedStream after = Decode(widened, kLongLength);
        ASSERT_FALSE(after.instructions.empty());
        ExpectPush(after.instructions[0], 5, megabytes);
        ExpectMovedIntact(before, after, megabytes);

        // A later update renews the two numbers and moves nothing.
        PatchStreamingMemory(widened, 100);
        const DecodedStream again = Decode(widened, kLongLength);
        ASSERT_FALSE(again.instructions.empty());
        ExpectPush(again.instructions[0], 5, 100);
        ExpectMovedIntact(before, again, 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WidenedPush, ::testing::ValuesIn(testing::kLayouts), testing::LayoutName());

}  // namespace
}  // namespace quindle
