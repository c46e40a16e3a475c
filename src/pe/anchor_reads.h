// Reading values that lie at a fixed distance from a searched anchor.
#pragma once

#include <optional>

#include "pe/image.h"

namespace quindle {

// The integer `distance` bytes after the anchor's first byte, or nothing when the
// anchor is absent or the value would run past the end of the image.
std::optional<std::int32_t> ReadIntNearAnchor(const ExecutableImage& image, std::int32_t anchorOffset,
                                              std::int32_t distance);
std::optional<float> ReadFloatNearAnchor(const ExecutableImage& image, std::int32_t anchorOffset,
                                         std::int32_t distance);

}  // namespace quindle
