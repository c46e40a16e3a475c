/*
 * Each reader searches the image for one anchor and takes floats at fixed distances from it, while
 * the redirect test needs only the position found.
 */
#include "core/bounds.h"

#include "core/anchor_reads.h"

namespace quindle {

std::optional<Bounds> ReadBounds(const ExecutableImage& image) {
    const std::int32_t anchor = image.FindAnchor(kBoundsAnchor);
    const auto west = ReadFloatNearAnchor(image, anchor, kBoundsWestAt);
    const auto east = ReadFloatNearAnchor(image, anchor, kBoundsEastAt);
    const auto south = ReadFloatNearAnchor(image, anchor, kBoundsSouthAt);
    const auto north = ReadFloatNearAnchor(image, anchor, kBoundsNorthAt);
    // One unreadable value discards all four, so a caller never gets partly filled bounds.
    if (!west || !east || !south || !north) return std::nullopt;
    // The order is that of the struct's fields, not the west, east, south, north of the image.
    return Bounds{*north, *south, *east, *west};
}

std::optional<float> ReadHeight(const ExecutableImage& image) {
    return ReadFloatNearAnchor(image, image.FindAnchor(kHeightAnchor), kHeightAt);
}

bool IsRedirected(const ExecutableImage& image) {
    // The boundary update redirects only when the probe is found past offset 0.
    return image.FindAnchor(kRedirectProbe) <= 0;
}

}  // namespace quindle
