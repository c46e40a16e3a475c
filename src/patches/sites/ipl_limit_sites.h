// Where the game keeps its IPL object limits and the draw distance of map objects (reference
// layout).
#pragma once

#include <cstdint>

namespace quindle {

// Site A holds the static objects, site B the dynamic ones; the reader and the update
// pair the fields with them the same way.
inline constexpr std::int32_t kIplSiteA = 0x4C0309;
inline constexpr std::int32_t kIplSiteB = 0x4C036C;
// Two copies of the draw distance; the second is the one shown.
inline constexpr std::int32_t kDrawDistanceFirst = 0x69022C;
inline constexpr std::int32_t kDrawDistanceSecond = 0x698FE0;

}  // namespace quindle
