// What the IPL, streaming and node updates must leave in an image, worked out from the
// builder's layout rather than through the patch routines: tests of the core, the window and
// the command line compare whole images against these.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "support/image_builder.h"

namespace quindle::test {

// A stock image of a variant and length as the window's open leaves it, with its builder.
struct OpenedStock {
    ImageBuilder builder;
    ExecutableImage image;
};
OpenedStock OpenStockImage(Variant variant = Variant::Reference, std::int32_t length = 0);

// `opened` is the image as the open left it (section table read, page added); `builder`
// built it, and gives the buffer offsets of game addresses.
std::vector<std::uint8_t> ExpectIplUpdate(const ImageBuilder& builder, std::vector<std::uint8_t> opened,
                                          std::int32_t staticObjects, std::int32_t dynamicObjects, float drawDistance);

// The push widened as a whole: the 105 bytes behind the short push, displacements
// already shrunk by 3, stand 3 bytes higher; then the long push and the byte count.
// `widened` says whether the image still has the short push.
std::vector<std::uint8_t> ExpectStreamingUpdate(const ImageBuilder& builder, std::vector<std::uint8_t> opened,
                                                std::int32_t megabytes, bool widened);

std::vector<std::uint8_t> ExpectNodeUpdate(const ImageBuilder& builder, std::vector<std::uint8_t> opened,
                                           const std::array<std::int32_t, 4>& limits);

// Offsets where two images of one length differ.
std::vector<std::int32_t> DifferingOffsets(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

}  // namespace quindle::test
