#include <gtest/gtest.h>

#include <set>

#include "core/test_action.h"
#include "core/test_action_sites.h"
#include "core/water_patch.h"
#include "support/expected_limits.h"
#include "x86/layouts.h"
#include "x86/processor.h"

namespace quindle {
namespace {

using testing::Decoded;
using testing::DecodedStream;
using testing::Disassembler;
using testing::Layout;

class RewrittenCode : public ::testing::TestWithParam<Layout> {
protected:
    Disassembler disassembler_;
};

// Each site is the operand of a load of the float there; the action points the load elsewhere
// and leaves it the same instruction.
void ExpectLoadOf(const Disassembler& d, const ExecutableImage& image, std::int32_t site, std::int32_t target) {
    SCOPED_TRACE(::testing::Message() << "site 0x" << std::hex << site);
    const std::optional<Decoded> load = d.At(image, site - 2);
    ASSERT_TRUE(load);
    EXPECT_EQ(load->mnemonic, "fld") << load->Text();
    EXPECT_EQ(load->size, 6) << load->Text();
    const auto memory = load->Memory();
    ASSERT_TRUE(memory) << load->Text();
    EXPECT_FALSE(memory->hasBase || memory->hasIndex) << load->Text();
    EXPECT_EQ(memory->displacement, target) << load->Text();
}

TEST_P(RewrittenCode, TheTestActionsSitesStayLoadsOfTheNewConstants) {
    auto [builder, image] = testing::OpenStockImage(GetParam().variant, GetParam().length);
    for (const TestActionList& list : kTestActionLists) {
        for (const std::int32_t site : list.Sites()) ExpectLoadOf(disassembler_, image, site, kTestActionOldTarget);
    }
    RunTestAction(image);
    for (const TestActionList& list : kTestActionLists) {
        for (const std::int32_t site : list.Sites()) ExpectLoadOf(disassembler_, image, site, list.newTarget);
    }
    ExpectLoadOf(disassembler_, image, kTestActionOptionalSite, kTestActionOptionalTarget);
}

struct ClampBlock {
    const char* name;
    std::int32_t address;
    std::int32_t length;
    std::int32_t exitAfterEnd;  // where a value below 31 leaves the block: this far past its end
    int trailingNops;
    std::vector<std::string> clamped;  // the four values, in order, as the processor prints them
};

// A block decodes into whole instructions that tile it exactly; its first instruction is a
// conditional jump (on the flags of the game's code before it); every jump lands on one of its
// own instructions, on its end or on its exit into the game's code; it compares four values
// with 31 by the compare with a 32-bit immediate and sets each of them to 0 and (but the last)
// to 31 in turn; it ends with its no-operation bytes.
void ExpectClampBlock(const Disassembler& d, const ExecutableImage& image, const ClampBlock& block) {
    SCOPED_TRACE(block.name);
    const DecodedStream code = d.StreamAt(image, block.address, block.length);
    ASSERT_TRUE(code.complete) << "no instruction at 0x" << std::hex << code.stoppedAt;
    const auto& is = code.instructions;
    const std::int64_t end = block.address + block.length;

    ASSERT_FALSE(is.empty());
    EXPECT_TRUE(is.front().relativeBranch && is.front().mnemonic != "jmp") << is.front().Text();

    std::set<std::int64_t> starts;
    for (const Decoded& i : is) starts.insert(i.address);
    std::set<std::int64_t> exits;
    for (const Decoded& i : is) {
        if (!i.relativeBranch) continue;
        const std::int64_t target = i.operandList.at(0).immediate;
        if (target >= end) {
            exits.insert(target);
        } else {
            EXPECT_TRUE(starts.contains(target)) << i.Text() << " lands inside an instruction";
        }
    }
    EXPECT_EQ(exits, (std::set<std::int64_t>{end, end + block.exitAfterEnd}));

    int compares = 0;
    std::vector<std::string> setToZero;
    std::vector<std::string> setTo31;
    for (const Decoded& i : is) {
        if (i.Text() == "cmp eax, 0x1f") {
            ++compares;
            EXPECT_EQ(i.size, 5) << "the compare with a 32-bit immediate";
        }
        const bool store = i.mnemonic == "mov" && i.operandList.size() == 2 &&
                           i.operandList[1].kind == testing::DecodedOperand::Kind::Immediate;
        if (store && i.operandList[1].immediate == 0) setToZero.push_back(i.operands.substr(0, i.operands.find(',')));
        if (store && i.operandList[1].immediate == 31) setTo31.push_back(i.operands.substr(0, i.operands.find(',')));
        if (i.mnemonic == "xor" && i.operandList.size() == 2 && i.operandList[0].reg == i.operandList[1].reg &&
            i.operandList[0].reg != "eax") {
            setToZero.push_back(i.operandList[0].reg);
        }
    }
    EXPECT_EQ(compares, 4);
    EXPECT_EQ(setToZero, block.clamped);
    // The last value, at 31 or above, leaves the block for the game's code right after it.
    EXPECT_EQ(setTo31, std::vector<std::string>(block.clamped.begin(), block.clamped.end() - 1));
    for (int n = 1; n <= block.trailingNops; ++n) EXPECT_EQ(is[is.size() - static_cast<std::size_t>(n)].mnemonic, "nop");
}

TEST_P(RewrittenCode, BothWaterClampBlocksDecodeAsClampsOfTheirFourValues) {
    auto [builder, image] = testing::OpenStockImage(GetParam().variant, GetParam().length);
    ASSERT_EQ(PatchWaterClamps(image), WaterCode::Unpatched);
    const std::array<ClampBlock, 2> blocks{{
        {"block A", kWaterBlockA, static_cast<std::int32_t>(kWaterBlockABytes.size()), 8, 3,
         {"dword ptr [esp + 0x5c]", "dword ptr [esp + 0x4c]", "dword ptr [esp + 0x50]", "dword ptr [esp + 0x38]"}},
        {"block B", kWaterBlockB, static_cast<std::int32_t>(kWaterBlockBBytes.size()), 5, 2,
         {"dword ptr [esp + 0x1c]", "dword ptr [esp + 0x20]", "edi", "esi"}},
    }};
    for (const ClampBlock& block : blocks) ExpectClampBlock(disassembler_, image, block);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RewrittenCode, ::testing::ValuesIn(testing::kLayouts), testing::LayoutName());

}  // namespace
}  // namespace quindle
