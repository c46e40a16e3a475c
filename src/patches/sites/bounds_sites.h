// Where the game keeps its world boundaries: the anchors that locate them and the places written
// at fixed distances from each, in the order of the update.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pe/image.h"

namespace quindle {

// Anchors of the boundary values (first occurrence counts).
// fld dword [edi]; fmul dword [0x686B9C]: present only while the grid instructions
// still read their own constant copies.
inline constexpr Anchor kRedirectProbe{0x0DD807D9, 0x00686B9C};
inline constexpr Anchor kInsetAnchor100{0x40200000, 0x3E99999A};  // floats 2.5, 0.3
inline constexpr Anchor kBoundsAnchor{0x43000000, 0x3CF5C28F};    // floats 128.0, 0.03
inline constexpr Anchor kBoundsAnchor2{0x3CC8F5C3, 0x437A0000};   // floats 0.0245313, 250.0
inline constexpr Anchor kBoundsAnchor3{0x0069CF14, 0x0069CF1C};
inline constexpr Anchor kInsetAnchor10{0x005C647A, 0x005C650E};
inline constexpr Anchor kInsetAnchor50{0x459C4000, 0x3C23D70B};   // floats 5000.0, 0.01
inline constexpr Anchor kBoundsCodeAnchor{0x6914FCBE, static_cast<std::int32_t>(0xC7E0D900u)};
inline constexpr Anchor kSectorAnchor{0x206F7754, 0x61207325};    // "Two %s a"
inline constexpr Anchor kHeightAnchor{0x3B808081, 0x41000000};    // floats 1/255, 8.0

// Where the current values are read: after BoundsAnchor west, east, south, north;
// after HeightAnchor the aircraft height limit.
inline constexpr std::int32_t kBoundsWestAt = 8;
inline constexpr std::int32_t kBoundsEastAt = 12;
inline constexpr std::int32_t kBoundsSouthAt = 16;
inline constexpr std::int32_t kBoundsNorthAt = 20;
inline constexpr std::int32_t kHeightAt = 8;

enum class Side { West, East, South, North };

struct Bounds {
    float north = 0;
    float south = 0;
    float east = 0;
    float west = 0;
    bool operator==(const Bounds&) const = default;
    float operator[](Side side) const;
};

// One boundary value written at a distance from an anchor: a (squared) bound moved
// inward by `inset` game units.
struct BoundWrite {
    std::int32_t offset;
    Side side;
    float inset;
};

struct AnchorWrites {
    const char* name;  // for the message when the anchor is missing
    Anchor anchor;
    std::array<BoundWrite, 12> writes;
    std::size_t count;
};

// The anchors written with plain or inset bounds, in the order of the update.
inline constexpr std::array<AnchorWrites, 7> kBoundAnchorWrites{{
    {"InsetAnchor100", kInsetAnchor100,
     {{{8, Side::East, -100}, {12, Side::West, 100}, {16, Side::North, -100}, {20, Side::South, 100}}}, 4},
    {"BoundsAnchor", kBoundsAnchor,
     {{{8, Side::West, 0}, {12, Side::East, 0}, {16, Side::South, 0}, {20, Side::North, 0}}}, 4},
    {"BoundsAnchor2", kBoundsAnchor2,
     {{{8, Side::West, 0}, {12, Side::East, 0}, {16, Side::South, 0}, {20, Side::North, 0}}}, 4},
    {"BoundsAnchor3", kBoundsAnchor3,
     {{{20, Side::West, 0}, {24, Side::East, 0}, {28, Side::South, 0}, {32, Side::North, 0}}}, 4},
    {"InsetAnchor10", kInsetAnchor10,
     {{{24, Side::West, 10}, {28, Side::East, -10}, {32, Side::South, 10}, {36, Side::North, -10}}}, 4},
    // The float at +28 is left as it is.
    {"InsetAnchor50", kInsetAnchor50,
     {{{16, Side::East, -50}, {20, Side::West, 50}, {24, Side::North, -50}, {32, Side::South, 50}}}, 4},
    // 32-bit immediates of the code that clamps positions to the world.
    {"BoundsCodeAnchor", kBoundsCodeAnchor,
     {{{13, Side::West, 0}, {23, Side::South, 0}, {41, Side::East, 0}, {51, Side::North, 0},
       {95, Side::West, 0}, {105, Side::South, 0}, {131, Side::East, 0}, {141, Side::North, 0},
       {360, Side::West, 0}, {370, Side::South, 0}, {388, Side::East, 0}, {398, Side::North, 0}}}, 12},
}};

// Around SectorAnchor: the shared triple before it, bounds and cell size after it.
inline constexpr std::int32_t kSectorScaleAt = -40;
inline constexpr std::int32_t kSectorOffsetXAt = -36;
inline constexpr std::int32_t kSectorOffsetYAt = -32;
inline constexpr std::int32_t kSectorWestAt = 232;
inline constexpr std::int32_t kSectorEastAt = 236;
inline constexpr std::int32_t kSectorSouthAt = 240;
inline constexpr std::int32_t kSectorNorthAt = 244;
inline constexpr std::int32_t kSectorCellSizeAt = 248;

// Zeroed by every update.
inline constexpr std::int32_t kBoundsZeroedFloat = 0x69CC5C;

}  // namespace quindle
