// IPL object limits and the draw distance of map objects.
#pragma once

#include <cstdint>

#include "patches/sites/ipl_limit_sites.h"
#include "pe/image.h"

namespace quindle {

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

// The group's writes, one value each, for an update that writes each value as soon as it
// has passed its own check. They expect checked values; an address outside the image is
// the fatal InvalidOffsetAbort.
void WriteIplStatic(ExecutableImage& image, std::int32_t objects);
void WriteIplDynamic(ExecutableImage& image, std::int32_t objects);
// Both copies, the first one first.
void WriteDrawDistance(ExecutableImage& image, float distance);

// All three in the window's order: static, dynamic, draw distance.
void WriteIplLimits(ExecutableImage& image, const IplLimits& limits);

}  // namespace quindle
