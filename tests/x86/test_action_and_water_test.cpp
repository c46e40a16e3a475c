#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include <unicorn/unicorn.h>

#include "patches/sites/test_action_sites.h"
#include "patches/test_action.h"
#include "patches/water_patch.h"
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
    auto [builder, image] = test::OpenStockImage(GetParam().variant, GetParam().length);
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
                           i.operandList[1].kind == test::DecodedOperand::Kind::Immediate;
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
    for (int n = 1; n <= block.trailingNops; ++n)
        EXPECT_EQ(is[is.size() - static_cast<std::size_t>(n)].mnemonic, "nop");
}

TEST_P(RewrittenCode, BothWaterClampBlocksDecodeAsClampsOfTheirFourValues) {
    auto [builder, image] = test::OpenStockImage(GetParam().variant, GetParam().length);
    ASSERT_EQ(PatchWaterClamps(image), WaterCode::Unpatched);
    const std::array<ClampBlock, 2> blocks{{
        {"block A",
         kWaterBlockA,
         static_cast<std::int32_t>(kWaterBlockABytes.size()),
         8,
         3,
         {"dword ptr [esp + 0x5c]", "dword ptr [esp + 0x4c]", "dword ptr [esp + 0x50]", "dword ptr [esp + 0x38]"}},
        {"block B",
         kWaterBlockB,
         static_cast<std::int32_t>(kWaterBlockBBytes.size()),
         5,
         2,
         {"dword ptr [esp + 0x1c]", "dword ptr [esp + 0x20]", "edi", "esi"}},
    }};
    for (const ClampBlock& block : blocks) ExpectClampBlock(disassembler_, image, block);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RewrittenCode, ::testing::ValuesIn(test::kLayouts), test::LayoutName());

// ---- Run by the processor ---------------------------------------------------------------------

// Scratch memory outside the image: code, a stack, a result.
constexpr std::uint32_t kScratchCode = 0x10000;
constexpr std::uint32_t kScratchStack = 0x20000;
constexpr std::uint32_t kStackTop = kScratchStack + 0x800;
constexpr std::uint32_t kScratchOut = kScratchStack + 0xF00;

std::vector<std::uint8_t> WithAddress(std::initializer_list<std::uint8_t> opcode, std::uint32_t a) {
    std::vector<std::uint8_t> code(opcode);
    for (int i = 0; i < 4; ++i) code.push_back(static_cast<std::uint8_t>(a >> (8 * i)));
    return code;
}

class TestActionRun : public ::testing::TestWithParam<Layout> {};

// Each rewritten reader, run at its place, loads the constant the action stored for it.
TEST_P(TestActionRun, EachReaderLoadsItsNewConstant) {
    auto [builder, image] = test::OpenStockImage(GetParam().variant, GetParam().length);
    RunTestAction(image);
    Emulator emulator(image);
    emulator.Map(kScratchCode, 0x1000);
    emulator.Map(kScratchStack, 0x1000);
    const std::vector<std::uint8_t> reset{0xDB, 0xE3};                               // fninit
    const std::vector<std::uint8_t> store = WithAddress({0xD9, 0x1D}, kScratchOut);  // fstp dword [out]
    emulator.Write(kScratchCode, reset);
    emulator.Write(kScratchCode + 0x10, store);

    const auto loaded = [&](std::int32_t site) {
        const auto load = static_cast<std::uint32_t>(builder.Shifted(site) - 2);
        emulator.WriteInt(kScratchOut, 0xFFFFFFFFu);
        EXPECT_EQ(emulator.Run(kScratchCode, kScratchCode + 2, 1), "");
        EXPECT_EQ(emulator.Run(load, load + 6, 1), "") << "the reader is one 6-byte instruction";
        EXPECT_EQ(emulator.Run(kScratchCode + 0x10, kScratchCode + 0x16, 1), "");
        return emulator.ReadFloat(kScratchOut);
    };
    // 0x69CC24 holds 3072.0 and 0x69CC28 1024.0 once the action has run.
    const auto expected = [](std::int32_t target) { return target == 0x69CC28 ? 1024.0f : 3072.0f; };
    int readers = 0;
    for (const TestActionList& list : kTestActionLists) {
        for (const std::int32_t site : list.Sites()) {
            SCOPED_TRACE(::testing::Message() << "site 0x" << std::hex << site);
            EXPECT_EQ(loaded(site), expected(list.newTarget));
            ++readers;
        }
    }
    EXPECT_EQ(readers, 22);
    SCOPED_TRACE("the optional site");
    EXPECT_EQ(loaded(kTestActionOptionalSite), 3072.0f);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TestActionRun, ::testing::ValuesIn(test::kReferenceAddressLayouts),
                         test::LayoutName());

// One value a clamp block forces into 0..31: on the stack at esp + offset, or in a register.
struct ClampSlot {
    std::uint8_t stackOffset;
    int reg;  // UC_X86_REG_INVALID when on the stack
};

struct ClampProgram {
    const char* name;
    std::int32_t address;
    std::int32_t length;
    std::int32_t exitAfterEnd;
    std::array<ClampSlot, 4> slots;
};

const std::array<ClampProgram, 2> kClampPrograms{{
    {"block A",
     kWaterBlockA,
     static_cast<std::int32_t>(kWaterBlockABytes.size()),
     8,
     {{{0x5C, UC_X86_REG_INVALID},
       {0x4C, UC_X86_REG_INVALID},
       {0x50, UC_X86_REG_INVALID},
       {0x38, UC_X86_REG_INVALID}}}},
    {"block B",
     kWaterBlockB,
     static_cast<std::int32_t>(kWaterBlockBBytes.size()),
     5,
     {{{0x1C, UC_X86_REG_INVALID}, {0x20, UC_X86_REG_INVALID}, {0, UC_X86_REG_EDI}, {0, UC_X86_REG_ESI}}}},
}};

// A block run from the game's instruction before it (stood in for by the compare of the first
// value with 0, whose flags the block's first jump reads) to one of its two exits.
class ClampRun {
public:
    ClampRun(const ExecutableImage& image, const test::ImageBuilder& builder, const ClampProgram& program)
        : emulator_(image), program_(program) {
        emulator_.Map(kScratchCode, 0x1000);
        emulator_.Map(kScratchStack, 0x1000);
        const auto block = static_cast<std::uint32_t>(builder.Shifted(program.address));
        end_ = block + static_cast<std::uint32_t>(program.length);
        const std::uint8_t first = program.slots[0].stackOffset;
        std::vector<std::uint8_t> code{0x83, 0x7C, 0x24, first, 0x00};  // cmp dword [esp+first], 0
        const std::vector<std::uint8_t> jump = WithAddress({0xE9}, block - (kScratchCode + 10));  // jmp block
        code.insert(code.end(), jump.begin(), jump.end());
        emulator_.Write(kScratchCode, code);
    }

    std::uint32_t End() const { return end_; }
    std::uint32_t LowExit() const { return end_ + static_cast<std::uint32_t>(program_.exitAfterEnd); }

    struct Result {
        test::Emulator::Stop stop;
        std::array<std::int32_t, 4> values;
    };

    Result Run(const std::array<std::int32_t, 4>& values) {
        emulator_.SetRegister(UC_X86_REG_ESP, kStackTop);
        emulator_.SetRegister(UC_X86_REG_EAX, 0xCCCCCCCCu);
        for (std::size_t i = 0; i < 4; ++i) Set(program_.slots[i], values[i]);
        const std::array<std::uint32_t, 2> exits{End(), LowExit()};
        Result result{emulator_.RunToAnyOf(kScratchCode, exits, 1000), {}};
        for (std::size_t i = 0; i < 4; ++i) result.values[i] = Get(program_.slots[i]);
        return result;
    }

private:
    void Set(const ClampSlot& slot, std::int32_t value) {
        if (slot.reg != UC_X86_REG_INVALID) {
            emulator_.SetRegister(slot.reg, static_cast<std::uint32_t>(value));
        } else {
            emulator_.WriteInt(kStackTop + slot.stackOffset, static_cast<std::uint32_t>(value));
        }
    }
    std::int32_t Get(const ClampSlot& slot) const {
        const std::uint32_t v = slot.reg != UC_X86_REG_INVALID ? emulator_.Register(slot.reg)
                                                               : emulator_.ReadInt(kStackTop + slot.stackOffset);
        return static_cast<std::int32_t>(v);
    }

    Emulator emulator_;
    const ClampProgram& program_;
    std::uint32_t end_ = 0;
};

std::int32_t Clamp(std::int32_t v) { return v <= 0 ? 0 : v >= 31 ? 31 : v; }

class RunWaterClamps : public ::testing::TestWithParam<Layout> {};

// Each value in turn, beyond, on and inside both edges of the 32-cell water map, among values
// inside it: every value reaches the game's code clamped to 0..31, and the block leaves by the
// exit its last value calls for. The last value at 31 or above is left to the game's code right
// after the block, which the block reaches with it unchanged.
TEST_P(RunWaterClamps, EveryValueReachesTheGamesCodeClamped) {
    auto [builder, image] = test::OpenStockImage(GetParam().variant, GetParam().length);
    ASSERT_EQ(PatchWaterClamps(image), WaterCode::Unpatched);
    constexpr std::array<std::int32_t, 8> kInputs{INT32_MIN, -1, 0, 1, 30, 31, 32, INT32_MAX};
    constexpr std::array<std::int32_t, 4> kInside{7, 19, 3, 25};
    for (const ClampProgram& program : kClampPrograms) {
        SCOPED_TRACE(program.name);
        ClampRun run(image, builder, program);
        for (std::size_t slot = 0; slot < 4; ++slot) {
            for (const std::int32_t input : kInputs) {
                SCOPED_TRACE(::testing::Message() << "value " << slot << " = " << input);
                std::array<std::int32_t, 4> values = kInside;
                values[slot] = input;
                const ClampRun::Result r = run.Run(values);
                ASSERT_EQ(r.stop.error, "");
                const bool lastAtTop = values[3] >= 31;
                EXPECT_EQ(r.stop.exit, lastAtTop ? run.End() : run.LowExit());
                for (std::size_t i = 0; i < 4; ++i) {
                    const bool leftToTheGame = i == 3 && lastAtTop;
                    EXPECT_EQ(r.values[i], leftToTheGame ? values[i] : Clamp(values[i])) << "value " << i;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, RunWaterClamps, ::testing::ValuesIn(test::kLayouts), test::LayoutName());

}  // namespace
}  // namespace quindle
