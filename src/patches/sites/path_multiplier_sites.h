// Where the game keeps the scale of paths.ipl's node coordinates.
#pragma once

#include <cstdint>

namespace quindle {

// World units per unit of a node coordinate (reference layout; 8 bytes higher in the executable
// told by its length, as is SectorScale, the shared grid scale of the boundary patch).
inline constexpr std::int32_t kPathMultiplier = 0x687C88;

}  // namespace quindle
