// World boundaries: where the image keeps them and how they are read back.
#pragma once

#include <optional>

#include "core/image.h"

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

struct Bounds {
    float north = 0;
    float south = 0;
    float east = 0;
    float west = 0;
    bool operator==(const Bounds&) const = default;
};

// The four bounds at BoundsAnchor, or nothing when the anchor is absent.
std::optional<Bounds> ReadBounds(const ExecutableImage& image);
// The aircraft height limit at HeightAnchor, or nothing when the anchor is absent.
std::optional<float> ReadHeight(const ExecutableImage& image);
// True once the grid instructions read the shared constants (the probe is gone).
bool IsRedirected(const ExecutableImage& image);

}  // namespace quindle
