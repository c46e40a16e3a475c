/*
 * Turns a search hit plus a distance into a four-byte read that yields nothing when it cannot fit;
 * the float read reuses the integer one.
 */
#include "pe/anchor_reads.h"

#include <bit>

namespace quindle {

std::optional<std::int32_t> ReadIntNearAnchor(const ExecutableImage& image, std::int32_t anchorOffset,
                                              std::int32_t distance) {
    if (anchorOffset < 0) return std::nullopt;
    const std::int64_t at = std::int64_t{anchorOffset} + distance;
    // In a 100-byte image 96 is the last start accepted.
    if (at < 0 || at + 4 > image.GetImageSize()) return std::nullopt;
    return image.ReadInt(static_cast<std::int32_t>(at));
}

std::optional<float> ReadFloatNearAnchor(const ExecutableImage& image, std::int32_t anchorOffset,
                                         std::int32_t distance) {
    const auto value = ReadIntNearAnchor(image, anchorOffset, distance);
    if (!value) return std::nullopt;
    // Reinterprets the bits, so 0x3F800000 becomes 1.0f.
    return std::bit_cast<float>(*value);
}

}  // namespace quindle
