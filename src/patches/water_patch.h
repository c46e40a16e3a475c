// The water clamp patch: two blocks of x86 code that replace the game's water code, so that
// every cell index the water functions compute is forced into the range 0 to 31 before it is
// used. Stock addresses; the blocks are written whole with WriteBytes.
#pragma once

#include <array>
#include <cstdint>

#include "patches/sites/water_patch_sites.h"
#include "pe/image.h"

namespace quindle {

enum class WaterCode {
    Unpatched,    // the stock water code: the patch can be written
    Patched,      // the patch is in place already
    Unsupported,  // neither: nothing may be written
};

// What the image's water code is, by its probe bytes.
WaterCode ReadWaterCode(const ExecutableImage& image);

// Writes both blocks when the water code is the stock one and leaves a patched image alone.
// Returns what the code was before; Unsupported means nothing was written.
WaterCode PatchWaterClamps(ExecutableImage& image);

}  // namespace quindle
