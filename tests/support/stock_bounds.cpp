#include <algorithm>
#include <array>
#include <random>

#include "limits/limit_table.h"
#include "patches/bounds.h"
#include "patches/sites/sector_redirects.h"
#include "support/stock_plants.h"

namespace quindle::test {

namespace {

// Where the grid instructions go: one every 8 bytes (2 spare bytes, then the instruction).
constexpr std::int32_t kGridRegion = 0x5C4000;
constexpr std::int32_t kGridSlot = 8;
// Readers of the shared scale in the stock game; with the 103 multiplies that rows 1 to 9
// redirect, row 10 sees 151 hits, two more than it needs.
constexpr int kOriginalScaleReaders = 48;

std::int32_t Operand(std::int32_t operand, bool sizeVariant) {
    return sizeVariant && operand >= kSizeVariantOperandsFrom ? operand + kSizeVariantShift : operand;
}

int HighestHit(const RedirectPattern& p) { return p.ranges[static_cast<std::size_t>(p.rangeCount - 1)].last; }

struct Wanted {
    bool multiply;
    std::int32_t operand;
    int count;
    int hidden;
};

std::vector<Wanted> WantedInstructions(bool sizeVariant) {
    std::vector<Wanted> wanted;
    int n = 0;
    const auto add = [&](bool multiply, const RedirectPattern& p) {
        // One or two unlisted hits past the highest listed one; now and then a hidden one.
        wanted.push_back(
            {multiply, Operand(p.operand, sizeVariant), HighestHit(p) + 1 + 1 + n % 2, n % 5 == 0 ? 1 : 0});
        ++n;
    };
    for (const RedirectRow& row : kRedirectRowsBefore) {
        add(true, row.multiply);
        add(false, row.addX);
        add(false, row.addY);
    }
    wanted.push_back({true, Operand(kSectorScale, sizeVariant), kOriginalScaleReaders, 1});
    for (const RedirectRow& row : kRedirectRowsAfter) {
        add(true, row.multiply);
        add(false, row.addX);
        add(false, row.addY);
    }
    return wanted;
}

}  // namespace

std::vector<PlantedGridInstruction> GridInstructionLayout(bool sizeVariant) {
    std::vector<PlantedGridInstruction> items;
    for (const Wanted& w : WantedInstructions(sizeVariant)) {
        for (int i = 0; i < w.count + w.hidden; ++i) items.push_back({0, w.multiply, w.operand, i >= w.count, false});
    }
    // A fixed Fisher-Yates shuffle (mt19937 is the same everywhere), so hit numbers are
    // spread through the region the same way in every build.
    std::mt19937 random(20261212);
    for (std::size_t i = items.size() - 1; i > 0; --i) {
        std::swap(items[i], items[random() % (i + 1)]);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].address = kGridRegion + static_cast<std::int32_t>(i) * kGridSlot + 2;
    }
    // The probe is the sixth found fmul of row 1, well inside its listed hits 0 to 17.
    int seen = 0;
    for (auto& item : items) {
        if (item.multiply && !item.hidden && item.operand == kRedirectRowsBefore[0].multiply.operand && seen++ == 5) {
            item.probe = true;
        }
    }
    return items;
}

void PlantStockBounds(ImageBuilder& b) {
    const bool sizeVariant = b.sizeVariant();
    for (const PlantedGridInstruction& g : GridInstructionLayout(sizeVariant)) {
        const auto a = static_cast<std::uint32_t>(g.operand);
        const std::array<std::uint8_t, 6> instruction{0xD8,
                                                      static_cast<std::uint8_t>(g.multiply ? 0x0D : 0x05),
                                                      static_cast<std::uint8_t>(a),
                                                      static_cast<std::uint8_t>(a >> 8),
                                                      static_cast<std::uint8_t>(a >> 16),
                                                      static_cast<std::uint8_t>(a >> 24)};
        b.PlantBytes(g.address, instruction);
        // The two bytes before each instruction decide whether the search's matching rule
        // starts afresh at it: nops (whatever precedes them) make sure it does, a D8 right
        // before it hides it, and fld dword [edi] makes it the probe.
        std::array<std::uint8_t, 2> before{0x90, 0x90};
        if (g.hidden) before[1] = 0xD8;
        if (g.probe) before = {0xD9, 0x07};
        b.PlantBytes(g.address - 2, before);
    }

    // The read places of the window and the places only the update writes, with the
    // stock values the game holds there.
    const Bounds stock{FloatStockOf(Limit::North), FloatStockOf(Limit::South), FloatStockOf(Limit::East),
                       FloatStockOf(Limit::West)};
    const std::array<std::int32_t, 7> places{kBuiltInsetAnchor100,  kBuiltBoundsAnchor,  kBuiltBoundsAnchor2,
                                             kBuiltBoundsAnchor3,   kBuiltInsetAnchor10, kBuiltInsetAnchor50,
                                             kBuiltBoundsCodeAnchor};
    for (std::size_t i = 0; i < kBoundAnchorWrites.size(); ++i) {
        const AnchorWrites& group = kBoundAnchorWrites[i];
        b.PlantAnchor(places[i], group.anchor);
        for (std::size_t w = 0; w < group.count; ++w) {
            const BoundWrite& write = group.writes[w];
            b.PlantFloat(places[i] + write.offset, stock[write.side] + write.inset);
        }
    }
    // The float between InsetAnchor50's values that the update leaves alone.
    b.PlantFloat(kBuiltInsetAnchor50 + 28, 12.5f);

    const std::int32_t scale = Operand(kSectorScale, sizeVariant);
    b.PlantAnchor(scale + 40, kSectorAnchor);
    b.PlantFloat(scale + 40 + kSectorScaleAt, 0.02f);
    b.PlantFloat(scale + 40 + kSectorOffsetXAt, 48.0f);
    b.PlantFloat(scale + 40 + kSectorOffsetYAt, 40.0f);
    b.PlantFloat(scale + 40 + kSectorWestAt, FloatStockOf(Limit::West));
    b.PlantFloat(scale + 40 + kSectorEastAt, FloatStockOf(Limit::East));
    b.PlantFloat(scale + 40 + kSectorSouthAt, FloatStockOf(Limit::South));
    b.PlantFloat(scale + 40 + kSectorNorthAt, FloatStockOf(Limit::North));
    b.PlantFloat(scale + 40 + kSectorCellSizeAt, 50.0f);

    b.PlantFloat(kBoundsZeroedFloat, 0.5f);
    b.PlantAnchor(kBuiltHeightAnchor, kHeightAnchor);
    b.PlantFloat(kBuiltHeightAnchor + kHeightAt, FloatStockOf(Limit::Height));
}

}  // namespace quindle::test
