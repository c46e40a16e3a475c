#include <gtest/gtest.h>

#include <unicorn/unicorn.h>

#include <algorithm>

#include "patches/map_limits.h"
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

constexpr std::int32_t kCodeEnd = kIdSearchPatchAddress + static_cast<std::int32_t>(kIdSearchPatch.size());
// The two game routines the search code calls (reference layout): copy a name, compare two
// names (0 when equal). Variants 1, 2 and 4 have them elsewhere; the builder says where.
constexpr std::int32_t kCopyName = 0x642560;
constexpr std::int32_t kCompareNames = 0x642620;
// Where the call displacements lie in the block.
constexpr std::int32_t kCopyCallDisplacement = kIdSearchPatchAddress + 27;
constexpr std::int32_t kCompareCallDisplacement = kIdSearchPatchAddress + 69;

// The game's routines where this image has them.
struct Routines {
    std::uint32_t copyName;
    std::uint32_t compareNames;
};

Routines RoutinesOf(const test::ImageBuilder& builder) {
    return {static_cast<std::uint32_t>(builder.Shifted(kCopyName)),
            static_cast<std::uint32_t>(builder.Shifted(kCompareNames))};
}
// Where the code stores the index it found, relative to esi.
constexpr std::uint32_t kFoundIdAt = 0x7D1DE0;
// Its two operands that later steps of the update renew: the table address and the loop's bound.
constexpr std::int32_t kTableOperandSite = kIdPointerTellingRows[3].site;
constexpr std::int32_t kLoopBoundSite = kIdSearchPatchAddress + 92;

// Where the moved IdPointerTable begins: after the three object pools placed from E.
std::int32_t PointerTableFrom(std::int32_t e, const MapLimitValues& v) {
    return e + PagesFor(68 * v.ide + 4) + PagesFor(80 * v.tobj + 4) + PagesFor(52 * v.twoDfx + 4);
}

// The installed code as the processor reads it: whole instructions up to its last byte, its
// calls aimed at the two game routines, every jump inside it or to its end, and its two
// renewed operands holding the moved table and the ID count.
DecodedStream ExpectSearchCode(const Disassembler& disassembler, const ExecutableImage& image, const Routines& routines,
                               std::int32_t table, std::int32_t ids) {
    const DecodedStream code =
        disassembler.StreamAt(image, kIdSearchPatchAddress, static_cast<std::int32_t>(kIdSearchPatch.size()));
    EXPECT_TRUE(code.complete) << "no instruction at 0x" << std::hex << code.stoppedAt;
    std::vector<std::int64_t> calls;
    for (const Decoded& d : code.instructions) {
        if (!d.relativeBranch) continue;
        const std::int64_t target = d.operandList.at(0).immediate;
        if (d.mnemonic == "call") {
            calls.push_back(target);
        } else {
            EXPECT_TRUE(target >= kIdSearchPatchAddress && target <= kCodeEnd) << d.Text();
        }
    }
    EXPECT_EQ(calls, (std::vector<std::int64_t>{routines.copyName, routines.compareNames}));

    const Decoded& load = code.Holding(kTableOperandSite);
    EXPECT_EQ(load.mnemonic, "mov") << load.Text();
    const auto entry = load.Memory();
    EXPECT_TRUE(entry && entry->hasIndex) << load.Text();
    EXPECT_EQ(entry ? entry->displacement : 0, table) << load.Text();

    const Decoded& bound = code.Holding(kLoopBoundSite);
    EXPECT_EQ(bound.mnemonic, "cmp") << bound.Text();
    EXPECT_EQ(bound.operandList.at(1).immediate, ids) << bound.Text();
    return code;
}

// A named entry of the moved table: its pointer leads to a record whose name begins 4 bytes in.
struct Named {
    std::int32_t id;
    const char* stored;
    const char* sought;  // the game looks names up in capitals
};

// The search code run by the processor on the updated image, with the two game routines it
// calls stood in for by hooks where the image has them.
class SearchRun {
public:
    SearchRun(const ExecutableImage& image, const Routines& routines, std::int32_t table,
              const std::vector<Named>& entries)
        : emulator_(image), entries_(entries) {
        emulator_.Map(kRecords, 0x10000);
        emulator_.Map(kStack, 0x10000);
        emulator_.Map(kResult, 0x1000);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto record = kRecords + static_cast<std::uint32_t>(i) * 0x40;
            emulator_.WriteInt(record, 0xA5A5A5A5u);
            emulator_.WriteText(record + 4, entries[i].stored);
            emulator_.WriteInt(static_cast<std::uint32_t>(table + 4 * entries[i].id), record);
        }
        const std::array<std::uint8_t, 1> ret{0xC3};
        emulator_.Write(routines.copyName, ret);
        emulator_.Write(routines.compareNames, ret);
        emulator_.OnReach(routines.copyName, [this](Emulator& e) {
            const std::uint32_t esp = e.Register(UC_X86_REG_ESP);
            e.WriteText(e.ReadInt(esp + 4), e.ReadText(e.ReadInt(esp + 8)));
            ++copies_;
        });
        emulator_.OnReach(routines.compareNames, [](Emulator& e) {
            const std::uint32_t esp = e.Register(UC_X86_REG_ESP);
            const bool same = e.ReadText(e.ReadInt(esp + 4)) == e.ReadText(e.ReadInt(esp + 8));
            e.SetRegister(UC_X86_REG_EAX, same ? 0 : 1);
        });
    }

    struct Outcome {
        std::string stopped;   // empty when the code ran to its end
        bool stackKept;        // esp as it was
        bool found;            // bl
        std::uint32_t stored;  // at esi + 0x7D1DE0
        int copies;            // names the copy routine was asked for
    };

    Outcome Search(const std::string& name) {
        emulator_.WriteText(kSought, name);
        emulator_.WriteInt(kResult, kUntouched);
        copies_ = 0;
        emulator_.SetRegister(UC_X86_REG_EBP, 0);
        emulator_.SetRegister(UC_X86_REG_EBX, 0);
        emulator_.SetRegister(UC_X86_REG_EDI, kSought);
        emulator_.SetRegister(UC_X86_REG_ESI, kResult - kFoundIdAt);
        emulator_.SetRegister(UC_X86_REG_ESP, kStack + 0x8000);
        const std::string stopped = emulator_.Run(kIdSearchPatchAddress, kCodeEnd, 10'000'000);
        return {stopped, emulator_.Register(UC_X86_REG_ESP) == kStack + 0x8000,
                (emulator_.Register(UC_X86_REG_EBX) & 0xFF) != 0, emulator_.ReadInt(kResult), copies_};
    }

    static constexpr std::uint32_t kUntouched = 0xDEADBEEF;

private:
    static constexpr std::uint32_t kRecords = 0x100000;
    static constexpr std::uint32_t kSought = 0x10F000;
    static constexpr std::uint32_t kStack = 0x200000;
    static constexpr std::uint32_t kResult = 0x300000;

    Emulator emulator_;
    std::vector<Named> entries_;
    int copies_ = 0;
};

// Each entry below the ID count is found, by its name in capitals, after exactly as many names
// as there are entries up to it; a name past the count or in no entry is not found.
std::vector<Named> EntriesAround(std::int32_t ids) {
    return {
        {0, "ped_first", "PED_FIRST"},        {6499, "lamppost", "LAMPPOST"},
        {6500, "Barrel_6500", "BARREL_6500"}, {15000, "palm_tree15k", "PALM_TREE15K"},
        {ids - 1, "last_id", "LAST_ID"},      {ids, "past_the_count", "PAST_THE_COUNT"},
    };
}

void ExpectSearches(const ExecutableImage& image, const Routines& routines, std::int32_t table, std::int32_t ids) {
    const std::vector<Named> entries = EntriesAround(ids);
    SearchRun run(image, routines, table, entries);
    const auto entriesBelow = [&](std::int32_t limit) {
        return static_cast<int>(
            std::count_if(entries.begin(), entries.end(), [&](const Named& n) { return n.id < limit; }));
    };
    for (const Named& n : entries) {
        SCOPED_TRACE(n.sought);
        const auto outcome = run.Search(n.sought);
        EXPECT_EQ(outcome.stopped, "");
        EXPECT_TRUE(outcome.stackKept) << "the stack is left as it was";
        if (n.id < ids) {
            EXPECT_TRUE(outcome.found);
            EXPECT_EQ(outcome.stored, static_cast<std::uint32_t>(n.id));
            EXPECT_EQ(outcome.copies, entriesBelow(n.id + 1));
        } else {
            EXPECT_FALSE(outcome.found);
            EXPECT_EQ(outcome.stored, SearchRun::kUntouched);
            EXPECT_EQ(outcome.copies, entriesBelow(ids));
        }
    }
    const auto absent = run.Search("NOT_IN_THE_TABLE");
    EXPECT_EQ(absent.stopped, "");
    EXPECT_FALSE(absent.found);
    EXPECT_EQ(absent.stored, SearchRun::kUntouched);
}

class IdSearchCode : public ::testing::TestWithParam<Layout> {
protected:
    Disassembler disassembler_;
};

TEST_P(IdSearchCode, DecodesAndFindsNamesInTheMovedTableAfterEachUpdate) {
    auto [builder, image] = test::OpenStockImage(GetParam().variant, GetParam().length);
    const std::int32_t e = image.ImageEnd();
    const Routines routines = RoutinesOf(builder);

    const MapLimitValues first{4000, 385, 1210, 20000, 1385};
    PatchMapLimits(image, first.ide, first.tobj, first.twoDfx, first.id, first.txd);
    const std::int32_t firstTable = PointerTableFrom(e, first);
    const DecodedStream installed = ExpectSearchCode(disassembler_, image, routines, firstTable, first.id);
    {
        SCOPED_TRACE("after the first update");
        ExpectSearches(image, routines, firstTable, first.id);
    }

    // A second update keeps the code and renews its two operands: the table moves with the
    // larger IDE pool and the count grows.
    const MapLimitValues second{5000, 385, 1210, 25000, 1385};
    PatchMapLimits(image, second.ide, second.tobj, second.twoDfx, second.id, second.txd);
    const std::int32_t secondTable = PointerTableFrom(e, second);
    ASSERT_NE(secondTable, firstTable);
    const DecodedStream renewed = ExpectSearchCode(disassembler_, image, routines, secondTable, second.id);
    ASSERT_EQ(renewed.instructions.size(), installed.instructions.size());
    for (std::size_t i = 0; i < installed.instructions.size(); ++i) {
        const Decoded& was = installed.instructions[i];
        const Decoded& now = renewed.instructions[i];
        EXPECT_EQ(now.address, was.address);
        EXPECT_EQ(now.mnemonic, was.mnemonic);
        const bool renewedOperand = was.address == installed.Holding(kTableOperandSite).address ||
                                    was.address == installed.Holding(kLoopBoundSite).address;
        if (!renewedOperand) {
            EXPECT_EQ(now.operands, was.operands) << was.Text();
        }
    }
    SCOPED_TRACE("after a second update");
    ExpectSearches(image, routines, secondTable, second.id);
}

INSTANTIATE_TEST_SUITE_P(Layouts, IdSearchCode, ::testing::ValuesIn(test::kLayouts), test::LayoutName());

// The check has teeth: in variant 1 the calls as the block was first designed (reaching the
// routines' reference-layout places) run into other code, and no name is found as it should be.
TEST(IdSearchCodeInVariant1, TheDesignedCallDisplacementsAreCaught) {
    auto [builder, image] = test::OpenStockImage(Variant::Variant1);
    const std::int32_t e = image.ImageEnd();
    const MapLimitValues v{4000, 385, 1210, 20000, 1385};
    PatchMapLimits(image, v.ide, v.tobj, v.twoDfx, v.id, v.txd);
    const std::int32_t table = PointerTableFrom(e, v);
    for (const std::int32_t displacement : {kCopyCallDisplacement, kCompareCallDisplacement}) {
        const auto at = static_cast<std::size_t>(displacement - kIdSearchPatchAddress);
        image.WriteBytes(displacement, std::span(kIdSearchPatch).subspan(at, 4));
    }
    const std::vector<Named> entries = EntriesAround(v.id);
    SearchRun run(image, RoutinesOf(builder), table, entries);
    for (const Named& n : entries) {
        if (n.id >= v.id) continue;
        SCOPED_TRACE(n.sought);
        const auto outcome = run.Search(n.sought);
        const bool foundAsItShould = outcome.stopped.empty() && outcome.stackKept && outcome.found &&
                                     outcome.stored == static_cast<std::uint32_t>(n.id);
        EXPECT_FALSE(foundAsItShould);
    }
}

}  // namespace
}  // namespace quindle
