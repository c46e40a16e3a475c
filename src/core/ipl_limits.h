// IPL object limits and the draw distance of map objects.
#pragma once

#include <cstdint>

#include "core/image.h"

namespace quindle {

// Site A is shown as the static limit but receives the dynamic one at an update;
// site B the other way round. Reader and update keep this crossed pairing.
inline constexpr std::int32_t kIplSiteA = 0x4C0309;
inline constexpr std::int32_t kIplSiteB = 0x4C036C;
// Two copies of the draw distance; the second is the one shown.
inline constexpr std::int32_t kDrawDistanceFirst = 0x69022C;
inline constexpr std::int32_t kDrawDistanceSecond = 0x698FE0;

// The copies move 8 bytes up in the executable told by its length.
std::int32_t DrawDistanceFirstAddress(const ExecutableImage& image);
std::int32_t DrawDistanceSecondAddress(const ExecutableImage& image);

struct IplLimits {
    std::int32_t shownStatic = 0;   // site A
    std::int32_t shownDynamic = 0;  // site B
    float drawDistance = 0;         // second copy
};

// Uses game addresses: the section table must have been read.
IplLimits ReadIplLimits(const ExecutableImage& image);

}  // namespace quindle
