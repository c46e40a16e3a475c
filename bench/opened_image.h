// What every update benchmark starts from: a stock image of the game's size (4,395,987 bytes),
// opened as the window opens it (section table read, one page added).
#pragma once

#include "patches/open_sequence.h"
#include "support/image_builder.h"

namespace quindle::bench {

inline ExecutableImage OpenedGameSizedImage() {
    ExecutableImage image(
        test::ImageBuilder({.variant = Variant::Reference, .fileSize = kSizeVariantLength, .noise = true}).Build());
    ReadCurrentValues(image);
    return image;
}

}  // namespace quindle::bench
