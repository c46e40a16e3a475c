/*
 * Checks how a change of the world's bounds redirects the instructions that turn world coordinates
 * into grid cells. RedirectReplay applies the redirect table to a copy of the stock bytes and so
 * predicts which instruction must name which operand. The first test compares that prediction with
 * the bytes WriteBounds leaves. The second uses the predicted offsets to pick instructions out of
 * the updated image, runs them in an emulator through GridProgram, and checks that the corners and
 * centre of the squared world land on cells 0, 80 and 40.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <span>

#include "patches/bounds.h"
#include "patches/sites/sector_redirects.h"
#include "support/expected_limits.h"
#include "x86/layouts.h"
#include "x86/processor.h"

namespace quindle {
namespace {

using test::Decoded;
using test::Disassembler;
using test::Emulator;
using test::Layout;

// One rewrite of a grid instruction by the first update, found by running the redirect table
// with the image's own search (its matching rule) over a copy of the stock bytes. Row 10
// may take over instructions that rows 1 to 9 rewrote: then the instruction is rewritten twice
// and the last rewrite counts.
struct Rewrite {
    std::int32_t offset;   // buffer offset
    int row;               // 1 to 20
    std::int32_t operand;  // the operand it reads after this rewrite
};

// Two opcode bytes followed by the operand as a 32-bit address, lowest byte first: 0x00401234
// becomes 34 12 40 00. The cast to unsigned keeps the shifts free of sign bits.
std::array<std::uint8_t, 6> Instruction(const std::uint8_t (&opcode)[2], std::int32_t operand) {
    const auto a = static_cast<std::uint32_t>(operand);
    return {opcode[0],
            opcode[1],
            static_cast<std::uint8_t>(a),
            static_cast<std::uint8_t>(a >> 8),
            static_cast<std::uint8_t>(a >> 16),
            static_cast<std::uint8_t>(a >> 24)};
}

// Predicts the rewrites on its own copy of the image. Call Run once for each object: it changes
// image_ and adds to rewrites_, so a second call would search bytes that are already rewritten and
// return both lists together.
class RedirectReplay {
public:
    RedirectReplay(std::vector<std::uint8_t> bytes, bool sizeVariant)
        : image_(std::move(bytes)), sizeVariant_(sizeVariant) {}

    // The order of the rows is part of the result, because each search sees what earlier rows
    // wrote. Row 10 stands apart: it has a multiply only, and its own target instead of
    // kSectorScale.
    std::vector<Rewrite> Run() {
        int row = 1;
        for (const RedirectRow& r : kRedirectRowsBefore) Row(r, row++);
        Pattern(kFmul, kRow10Multiply, kRow10Target, row++);
        for (const RedirectRow& r : kRedirectRowsAfter) Row(r, row++);
        return rewrites_;
    }

private:
    // In the size variant, addresses from kSizeVariantOperandsFrom upwards lie kSizeVariantShift
    // further on. Both the operand searched for and the one written pass through here.
    std::int32_t Operand(std::int32_t a) const {
        return sizeVariant_ && a >= kSizeVariantOperandsFrom ? a + kSizeVariantShift : a;
    }

    void Row(const RedirectRow& r, int row) {
        Pattern(kFmul, r.multiply, kSectorScale, row);
        Pattern(kFadd, r.addX, kSectorOffsetX, row);
        Pattern(kFadd, r.addY, kSectorOffsetY, row);
    }

    void Pattern(const std::uint8_t (&opcode)[2], const RedirectPattern& p, std::int32_t target, int row) {
        // All matches are collected before the first write. A rewritten instruction may no longer
        // match, so searching again inside the loop would renumber the remaining hits and the
        // table's ranges would point at the wrong ones.
        const auto hits = image_.FindAllBytes(Instruction(opcode, Operand(p.operand)));
        const auto replacement = Instruction(opcode, Operand(target));
        for (int r = 0; r < p.rangeCount; ++r) {
            // Ranges count matches from 0 and include both ends: 2 to 4 takes the third, fourth
            // and fifth hit.
            for (int hit = p.ranges[r].first; hit <= p.ranges[r].last; ++hit) {
                // at() throws if the table names a match that was not found, so a wrong table
                // stops the test instead of reading past the list.
                const std::int32_t at = hits.at(static_cast<std::size_t>(hit));
                image_.WriteBytes(at, replacement);  // a buffer offset: the image has no windows
                rewrites_.push_back({at, row, Operand(target)});
            }
        }
    }

    ExecutableImage image_;
    bool sizeVariant_;
    std::vector<Rewrite> rewrites_;
};

struct World {
    float north, south, east, west;
    // The squared world the grid must cover.
    float squaredNorth, squaredSouth, squaredEast, squaredWest;
};

// The shorter side is widened about its own centre until it equals the longer one. In the last
// world the height is 8000 and the width 4000 around x = -1000, so the squared world runs from
// -5000 to 3000.
constexpr std::array<World, 4> kWorlds{{
    {2000, -2000, 1600, -2400, 2000, -2000, 1600, -2400},  // the game's own
    {4000, -4000, 3000, -3000, 4000, -4000, 4000, -4000},  // east and west widened
    {3000, -3000, 4000, -4000, 4000, -4000, 4000, -4000},  // north and south widened
    {6000, -2000, 1000, -3000, 6000, -2000, 3000, -5000},  // off centre
}};

class RedirectedGrid : public ::testing::TestWithParam<Layout> {
protected:
    Disassembler disassembler_;
};

// Takes just the six bytes of one rewritten instruction; the offset must leave that many before
// the end of the image.
std::optional<Decoded> DecodeAt(const Disassembler& d, const std::vector<std::uint8_t>& bytes, std::int32_t offset) {
    return d.One(std::span(bytes).subspan(static_cast<std::size_t>(offset), 6), offset);
}

// The rewrites that stand once the update is done: the last one of each instruction.
std::map<std::int32_t, Rewrite> LastRewrites(const std::vector<Rewrite>& rewrites) {
    std::map<std::int32_t, Rewrite> last;
    // The list is in the order of the writes, so overwriting leaves the latest; a plain insert
    // would keep the first.
    for (const Rewrite& w : rewrites) last.insert_or_assign(w.offset, w);
    return last;
}

TEST_P(RedirectedGrid, EveryRewrittenInstructionReadsItsMemberOfTheSharedTriple) {
    auto [builder, image] = test::OpenStockImage(GetParam().variant, GetParam().length);
    // This has to be a copy: WriteBounds changes the image next, and both the replay and the
    // decoding of the old instructions need the stock bytes.
    const std::vector<std::uint8_t> before = image.ImageData();
    WriteBounds(image, 2000, -2000, 1600, -2400, 80);
    const std::vector<std::uint8_t>& after = image.ImageData();

    const std::vector<Rewrite> rewrites = RedirectReplay(before, image.IsSizeVariant()).Run();
    // Counts rewrites, not instructions: one that is rewritten twice adds two here but has a
    // single entry in `standing`.
    ASSERT_EQ(rewrites.size(), 316u);
    const auto standing = LastRewrites(rewrites);
    for (const auto& [offset, w] : standing) {
        SCOPED_TRACE("row " + std::to_string(w.row) + " at offset " + std::to_string(offset));
        const auto old = DecodeAt(disassembler_, before, offset);
        const auto now = DecodeAt(disassembler_, after, offset);
        ASSERT_TRUE(old && now);
        EXPECT_EQ(now->mnemonic, old->mnemonic);
        // The length must not change, or the bytes that follow would be decoded from the wrong
        // place.
        EXPECT_EQ(now->size, old->size);
        EXPECT_EQ(now->size, 6);
        EXPECT_TRUE(now->mnemonic == "fmul" || now->mnemonic == "fadd") << now->Text();
        const auto memory = now->Memory();
        ASSERT_TRUE(memory) << now->Text();
        EXPECT_FALSE(memory->hasBase || memory->hasIndex) << now->Text();
        EXPECT_EQ(memory->displacement, w.operand) << now->Text();
        // Catches an instruction that was left as it was.
        EXPECT_NE(old->operands, now->operands);
    }
}

// One multiply-and-add of each kind, run as the game runs them: the world coordinate loaded,
// multiplied by the scale and offset by the constants the image's own instructions name,
// the result stored.
class GridProgram {
public:
    // The two instructions are copied byte for byte. They name their constants by absolute
    // address, so they work from the scratch page as well and read the values in the emulated
    // image. The emulator is held by reference and must outlive this object.
    GridProgram(Emulator& emulator, std::uint32_t at, std::span<const std::uint8_t> multiply,
                std::span<const std::uint8_t> add)
        : emulator_(emulator), code_(at) {
        std::vector<std::uint8_t> code{0xDB, 0xE3};  // fninit
        Append(code, {0xD9, 0x05}, kInput);          // fld dword [input]
        code.insert(code.end(), multiply.begin(), multiply.end());
        code.insert(code.end(), add.begin(), add.end());
        Append(code, {0xD9, 0x1D}, kOutput);  // fstp dword [output]
        emulator_.Write(code_, code);
        // The address just past the last instruction, where the run is to end.
        end_ = code_ + static_cast<std::uint32_t>(code.size());
    }

    float Run(float worldCoordinate) {
        emulator_.WriteFloat(kInput, worldCoordinate);
        EXPECT_EQ(emulator_.Run(code_, end_, 100), "");
        return emulator_.ReadFloat(kOutput);
    }

    // Code goes in the first page and data in the second, so the input is at 0x11000 and the
    // output at 0x11004. The caller must map both pages before constructing a GridProgram.
    static constexpr std::uint32_t kScratch = 0x10000;  // code and data, two pages
    static constexpr std::uint32_t kInput = kScratch + 0x1000;
    static constexpr std::uint32_t kOutput = kInput + 4;

private:
    static void Append(std::vector<std::uint8_t>& code, std::initializer_list<std::uint8_t> opcode, std::uint32_t a) {
        code.insert(code.end(), opcode);
        for (int i = 0; i < 4; ++i) code.push_back(static_cast<std::uint8_t>(a >> (8 * i)));
    }

    Emulator& emulator_;
    std::uint32_t code_;
    std::uint32_t end_ = 0;
};

// A suite of its own, so that it can be instantiated below with a different list of layouts than
// RedirectedGrid.
class GridArithmetic : public RedirectedGrid {};

TEST_P(GridArithmetic, CornersAndCentreOfTheSquaredWorldLandOnTheGrid) {
    const auto [builder, stock] = test::OpenStockImage(GetParam().variant, GetParam().length);
    // Worked out once from the stock bytes: where the instructions are and which operand they name
    // does not depend on the bounds, only the constants do.
    const auto standing = LastRewrites(RedirectReplay(stock.ImageData(), stock.IsSizeVariant()).Run());
    for (const World& w : kWorlds) {
        SCOPED_TRACE("N " + std::to_string(w.north) + " S " + std::to_string(w.south) + " E " + std::to_string(w.east) +
                     " W " + std::to_string(w.west));
        // Each world starts from the stock image again, so no update is laid over an earlier one.
        ExecutableImage image = stock;
        WriteBounds(image, w.north, w.south, w.east, w.west, 80);
        const std::vector<std::uint8_t>& after = image.ImageData();

        // The first rewritten instruction of each kind, as the update left it.
        const auto first = [&](std::int32_t member) {
            // Rewrites record operands as written, already shifted in the size variant, so the
            // member is shifted before it is compared.
            const std::int32_t operand = image.IsSizeVariant() ? member + kSizeVariantShift : member;
            const auto it = std::find_if(standing.begin(), standing.end(),
                                         [&](const auto& entry) { return entry.second.operand == operand; });
            if (it == standing.end()) throw std::logic_error("no rewrite of that kind");
            return std::span(after).subspan(static_cast<std::size_t>(it->first), 6);
        };

        // Built after WriteBounds, so that the programs meet the new constants.
        Emulator emulator(image);
        emulator.Map(GridProgram::kScratch, 0x2000);
        // The programs start 0x100 bytes apart, well beyond the 26 bytes each one takes. They
        // share the input and output cells, so each result has to be read before the other program
        // runs.
        GridProgram gridX(emulator, GridProgram::kScratch, first(kSectorScale), first(kSectorOffsetX));
        GridProgram gridY(emulator, GridProgram::kScratch + 0x100, first(kSectorScale), first(kSectorOffsetY));

        struct Point {
            float x, y;
            float cellX, cellY;  // where it must land
        };
        // In the game's own world 4000 units span 80 cells, a scale of 0.02. With an x offset of
        // 48, x = -2400 gives 0, 1600 gives 80 and the centre, -400, gives 40.
        const std::array<Point, 5> points{{
            {w.squaredWest, w.squaredSouth, 0, 0},
            {w.squaredWest, w.squaredNorth, 0, 80},
            {w.squaredEast, w.squaredSouth, 80, 0},
            {w.squaredEast, w.squaredNorth, 80, 80},
            {(w.squaredWest + w.squaredEast) / 2, (w.squaredSouth + w.squaredNorth) / 2, 40, 40},
        }};
        // Scale and offset are rounded numbers, so a corner may miss its cell by a hair on either
        // side.
        constexpr float kTolerance = 1e-3f;
        for (const Point& p : points) {
            SCOPED_TRACE("x " + std::to_string(p.x) + " y " + std::to_string(p.y));
            const float cellX = gridX.Run(p.x);
            const float cellY = gridY.Run(p.y);
            EXPECT_NEAR(cellX, p.cellX, kTolerance);
            EXPECT_NEAR(cellY, p.cellY, kTolerance);
            for (const float cell : {cellX, cellY}) {
                EXPECT_GE(cell, -kTolerance);
                EXPECT_LE(cell, 80 + kTolerance);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, RedirectedGrid, ::testing::ValuesIn(test::kLayouts), test::LayoutName());
INSTANTIATE_TEST_SUITE_P(Layouts, GridArithmetic, ::testing::ValuesIn(test::kReferenceAddressLayouts),
                         test::LayoutName());

}  // namespace
}  // namespace quindle
