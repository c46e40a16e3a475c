#include <gtest/gtest.h>

#include <unicorn/unicorn.h>

#include <set>

#include "patches/streaming_memory.h"
#include "support/expected_limits.h"
#include "x86/layouts.h"
#include "x86/processor.h"

namespace quindle {
namespace {

using test::Decoded;
using test::DecodedStream;
using test::Disassembler;
using test::Emulator;
using test::Layout;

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
    EXPECT_EQ(d.operandList[0].kind, test::DecodedOperand::Kind::Immediate) << d.Text();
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
    auto [builder, image] = test::OpenStockImage(GetParam().variant, GetParam().length);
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

// One call of the stock code: where it returns to and the routine it reaches.
struct StockCall {
    std::uint32_t end;
    std::uint32_t target;
};

// The widened code run by the processor from the push through the moved block, the three
// routines it calls stood in for where the stock code reaches them.
class WidenedRun {
public:
    WidenedRun(const ExecutableImage& image, const std::vector<StockCall>& calls) : emulator_(image) {
        emulator_.Map(kStack, 0x1000);
        emulator_.Map(kBuffer, 0x1000);
        const auto imageFrom = static_cast<std::uint32_t>(kImageBase);
        const auto imageTo = static_cast<std::uint32_t>(image.ImageEnd());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const std::uint32_t target = calls[i].target;
            if ((target < imageFrom || target >= imageTo) && !mapped_.contains(target / 0x1000)) {
                emulator_.Map(target, 0x1000);
                mapped_.insert(target / 0x1000);
            }
            const std::array<std::uint8_t, 1> ret{0xC3};
            emulator_.Write(target, ret);
            emulator_.OnReach(target, [this, first = i == 0](Emulator& e) {
                const std::uint32_t esp = e.Register(UC_X86_REG_ESP);
                returns_.push_back(e.ReadInt(esp));
                if (first) {
                    allocated_ = e.ReadInt(esp + 4);  // the byte count pushed just before the call
                    e.SetRegister(UC_X86_REG_EAX, kBuffer);
                } else {
                    e.SetRegister(UC_X86_REG_EAX, 0x5A5A5A5Au);
                }
            });
        }
        // The push's operand, on the stack once it has run.
        emulator_.OnReach(static_cast<std::uint32_t>(kStreamingPush + 5),
                          [this](Emulator& e) { pushed_ = e.ReadInt(e.Register(UC_X86_REG_ESP)); });
    }

    struct Outcome {
        std::string stopped;
        std::uint32_t pushed = 0;
        std::uint32_t allocated = 0;
        std::vector<std::uint32_t> returns;
    };

    Outcome Run() {
        returns_.clear();
        pushed_ = allocated_ = 0;
        emulator_.SetRegister(UC_X86_REG_ESP, kStack + 0x800);
        const auto end = static_cast<std::uint32_t>(kStreamingBlockLast + 1 + kPushWidening);
        const std::string stopped = emulator_.Run(static_cast<std::uint32_t>(kStreamingPush), end, 1000);
        return {stopped, pushed_, allocated_, returns_};
    }

private:
    static constexpr std::uint32_t kStack = 0x20000;
    static constexpr std::uint32_t kBuffer = 0x30000;  // what the allocator stand-in hands out

    Emulator emulator_;
    std::set<std::uint32_t> mapped_;
    std::vector<std::uint32_t> returns_;
    std::uint32_t pushed_ = 0;
    std::uint32_t allocated_ = 0;
};

TEST_P(WidenedPush, TheProcessorRunsTheWidenedCodeIntoEachRoutineAndBack) {
    auto [builder, image] = test::OpenStockImage(GetParam().variant, GetParam().length);
    // The calls as the stock code makes them; after the widening each returns 3 bytes higher
    // and reaches the same routine.
    std::vector<StockCall> calls;
    for (const Decoded& d : Decode(image, kShortLength).instructions) {
        if (d.mnemonic != "call") continue;
        calls.push_back(
            {static_cast<std::uint32_t>(d.End()), static_cast<std::uint32_t>(d.operandList.at(0).immediate)});
    }
    ASSERT_EQ(calls.size(), 3u);
    std::vector<std::uint32_t> returns;
    for (const StockCall& c : calls) returns.push_back(c.end + kPushWidening);

    ExecutableImage widened = image;
    for (const std::int32_t megabytes : {64, 2048, 100}) {
        SCOPED_TRACE(megabytes);
        PatchStreamingMemory(widened, megabytes);  // the first widens, the later ones renew the numbers
        const auto outcome = WidenedRun(widened, calls).Run();
        EXPECT_EQ(outcome.stopped, "");
        EXPECT_EQ(outcome.pushed, static_cast<std::uint32_t>(megabytes));
        EXPECT_EQ(outcome.allocated, static_cast<std::uint32_t>(megabytes) << 20);
        EXPECT_EQ(outcome.returns, returns);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WidenedPush, ::testing::ValuesIn(test::kLayouts), test::LayoutName());

}  // namespace
}  // namespace quindle
