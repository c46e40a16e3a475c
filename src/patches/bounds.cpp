/*
 * Reads the map boundaries and the height limit from an executable image and writes new ones. The
 * readers look up an anchor and take floats at set distances from it, giving an empty result when
 * one cannot be read. WriteBounds does its work on the copy that ApplyAsTransaction hands it: it
 * first redirects the grid instructions if the probe is still there, then squares the bounds, and
 * derives the grid's scale, offsets and cell size from the squared sides. A missing anchor or too
 * few instructions ends the update with a Refusal.
 */
#include "patches/bounds.h"

#include <array>
#include <string>

#include "patches/sites/sector_redirects.h"
#include "pe/anchor_reads.h"
#include "pe/byte_offsets.h"
#include "pe/image_journal.h"

namespace quindle {

// One unreadable side empties the whole result, so a caller never gets a partial set.
std::optional<Bounds> ReadBounds(const ExecutableImage& image) {
    const std::int32_t anchor = image.FindAnchor(kBoundsAnchor);
    const auto west = ReadFloatNearAnchor(image, anchor, kBoundsWestAt);
    const auto east = ReadFloatNearAnchor(image, anchor, kBoundsEastAt);
    const auto south = ReadFloatNearAnchor(image, anchor, kBoundsSouthAt);
    const auto north = ReadFloatNearAnchor(image, anchor, kBoundsNorthAt);
    if (!west || !east || !south || !north) return std::nullopt;
    return Bounds{*north, *south, *east, *west};
}

std::optional<float> ReadHeight(const ExecutableImage& image) {
    return ReadFloatNearAnchor(image, image.FindAnchor(kHeightAnchor), kHeightAt);
}

// This is the exact opposite of the test in WriteBounds, so the two must change together. It also
// holds for an image in which the probe never occurred.
bool IsRedirected(const ExecutableImage& image) {
    // The boundary update redirects only when the probe is found past offset 0.
    return image.FindAnchor(kRedirectProbe) <= 0;
}

}  // namespace quindle

namespace quindle {

float Bounds::operator[](Side side) const {
    switch (side) {
        case Side::West: return west;
        case Side::East: return east;
        case Side::South: return south;
        case Side::North: return north;
    }
    return 0;
}

namespace {

// Every step is worked in extended precision on single-precision operands and rounded
// to single precision once, where the result is stored.
using Extended = long double;

float Store(Extended value) { return static_cast<float>(value); }

// Two opcode bytes followed by the operand in little-endian order, as x86 stores it: 0x12345678
// ends the instruction as 78 56 34 12.
std::array<std::uint8_t, 6> Instruction(const std::uint8_t (&opcode)[2], std::int32_t operand) {
    const auto a = static_cast<std::uint32_t>(operand);
    return {opcode[0],
            opcode[1],
            static_cast<std::uint8_t>(a),
            static_cast<std::uint8_t>(a >> 8),
            static_cast<std::uint8_t>(a >> 16),
            static_cast<std::uint8_t>(a >> 24)};
}

std::int32_t FindOrRefuse(const ExecutableImage& image, const Anchor& anchor, const char* name) {
    const std::int32_t at = image.FindAnchor(anchor);
    if (at < 0) {
        throw Refusal(std::string("The boundaries cannot be updated: ") + name +
                      " was not found in this executable. Nothing was changed.");
    }
    return at;
}

// Operand addresses from the row-7 copy upward lie 8 higher in the executable told by its length.
std::int32_t OperandFor(const ExecutableImage& image, std::int32_t operand) {
    return image.IsSizeVariant() && operand >= kSizeVariantOperandsFrom ? operand + kSizeVariantShift : operand;
}

// Every grid instruction begins with the same byte, so the several dozen searches of the
// redirection walk that byte's offsets instead of passing over the whole image each time.
static_assert(kFmul[0] == kFadd[0]);

// Makes chosen instructions read another address. The hits are collected once, before any write,
// so the numbers in the ranges keep their meaning while instructions are being replaced. Ranges
// count from 0 and include both ends: 2 to 4 rewrites the third to fifth hit and needs at least
// five.
void RewriteHits(ExecutableImage& image, ByteOffsets& index, const std::uint8_t (&opcode)[2],
                 const RedirectPattern& pattern, std::int32_t replacementOperand) {
    const std::int32_t operand = OperandFor(image, pattern.operand);
    const auto hits = FindAllBytes(image, index, Instruction(opcode, operand));
    const auto replacement = Instruction(opcode, OperandFor(image, replacementOperand));
    for (int r = 0; r < pattern.rangeCount; ++r) {
        const HitRange range = pattern.ranges[static_cast<std::size_t>(r)];
        // Checked per range, so earlier ranges may already be rewritten when this throws; the
        // message holds because WriteBounds passes a copy.
        if (static_cast<std::size_t>(range.last) >= hits.size()) {
            throw Refusal("The boundaries cannot be updated: the executable holds " + std::to_string(hits.size()) +
                          " grid instructions reading " + HexText(static_cast<std::uint32_t>(operand)) +
                          ", fewer than the " + std::to_string(range.last + 1) + " expected. Nothing was changed.");
        }
        for (int hit = range.first; hit <= range.last; ++hit) {
            const std::int32_t at = hits[static_cast<std::size_t>(hit)];
            image.WriteBytes(at, replacement);
            // The new operand can add or remove bytes equal to the indexed opcode byte, so the
            // index must learn of each write before the next search uses it.
            NoteWrite(index, image.ToImageOffset(at), replacement);
        }
    }
}

void RedirectRowTo(ExecutableImage& image, ByteOffsets& index, const RedirectRow& row) {
    RewriteHits(image, index, kFmul, row.multiply, kSectorScale);
    RewriteHits(image, index, kFadd, row.addX, kSectorOffsetX);
    RewriteHits(image, index, kFadd, row.addY, kSectorOffsetY);
}

void WriteFloatNear(ExecutableImage& image, std::int32_t anchorOffset, std::int32_t distance, float value) {
    image.WriteFloat(anchorOffset + distance, value);
}

}  // namespace

// Widens the shorter dimension equally on both sides, so the centre stays put and no side moves
// inward. North 4000, south -2000, east 2000 and west -2000 differ by 2000, which moves east to
// 3000 and west to -3000. The game's own bounds, 4000 by 4000, stay unchanged.
Bounds SquareBounds(const Bounds& b) {
    Bounds squared = b;
    const float difference = Store((Extended{b.north} - Extended{b.south}) - (Extended{b.east} - Extended{b.west}));
    const Extended half = Extended{difference} / 2;
    if (difference > 0) {
        squared.east = Store(Extended{b.east} + half);
        squared.west = Store(Extended{b.west} - half);
    } else if (difference < 0) {
        // The half is negative here, so subtracting it moves north up and adding it moves south
        // down.
        squared.north = Store(Extended{b.north} - half);
        squared.south = Store(Extended{b.south} + half);
    }
    return squared;
}

// All rows share one index, and each search sees the image as the rows before it left it.
// Reordering the rows can therefore change which instruction a hit number means.
void RedirectSectorConstants(ExecutableImage& image) {
    ByteOffsets index = FindByteOffsets(image, kFmul[0]);
    for (const RedirectRow& row : kRedirectRowsBefore) RedirectRowTo(image, index, row);
    RewriteHits(image, index, kFmul, kRow10Multiply, kRow10Target);
    for (const RedirectRow& row : kRedirectRowsAfter) RedirectRowTo(image, index, row);
}

void WriteBounds(ExecutableImage& image, float north, float south, float east, float west, float height) {
    ApplyAsTransaction(image, [&](ExecutableImage& copy) {
        // The hit numbers count instructions that still read the old operands, so a second
        // redirection over rewritten ones would miscount.
        if (copy.FindAnchor(kRedirectProbe) > 0) RedirectSectorConstants(copy);
        copy.WriteFloat(kBoundsZeroedFloat, 0.0f);

        // Everything below uses the squared sides, so a stored bound may lie further out than the
        // one asked for.
        const Bounds b = SquareBounds({north, south, east, west});
        for (const AnchorWrites& group : kBoundAnchorWrites) {
            const std::int32_t at = FindOrRefuse(copy, group.anchor, group.name);
            for (std::size_t i = 0; i < group.count; ++i) {
                const BoundWrite& w = group.writes[i];
                WriteFloatNear(copy, at, w.offset, Store(Extended{b[w.side]} + Extended{w.inset}));
            }
        }

        // A cell is one eightieth of the side, and squaring lets the same size serve both axes.
        // With the game's own bounds it is 4000 * 0.0125 = 50, the scale is 0.02, and the offsets
        // are -2400 / -50 = 48 and -2000 / -50 = 40. Scaling and then adding takes x = -2400 to 0
        // and x = 1600 to 80. Bounds within the table's ranges give a cell of at least 50, so the
        // divisions never meet zero.
        const float cell = Store((Extended{b.north} - Extended{b.south}) * 0.0125L);
        const Extended negatedCell = Extended{cell} * -1;
        const std::int32_t sector = FindOrRefuse(copy, kSectorAnchor, "SectorAnchor");
        WriteFloatNear(copy, sector, kSectorScaleAt, Store(1 / Extended{cell}));
        WriteFloatNear(copy, sector, kSectorOffsetXAt, Store(Extended{b.west} / negatedCell));
        WriteFloatNear(copy, sector, kSectorOffsetYAt, Store(Extended{b.south} / negatedCell));
        WriteFloatNear(copy, sector, kSectorWestAt, b.west);
        WriteFloatNear(copy, sector, kSectorEastAt, b.east);
        WriteFloatNear(copy, sector, kSectorSouthAt, b.south);
        WriteFloatNear(copy, sector, kSectorNorthAt, b.north);
        WriteFloatNear(copy, sector, kSectorCellSizeAt, cell);

        // The height has its own anchor and takes no part in the squaring; if the anchor is
        // missing, the refusal comes after all the other writes to the copy.
        WriteFloatNear(copy, FindOrRefuse(copy, kHeightAnchor, "HeightAnchor"), kHeightAt, height);
    });
}

}  // namespace quindle
