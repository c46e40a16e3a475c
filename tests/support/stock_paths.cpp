#include "gamedata/paths_ipl.h"
#include "patches/path_multiplier.h"
#include "patches/sites/path_multiplier_sites.h"
#include "support/stock_plants.h"

namespace quindle::test {

void PlantStockPaths(ImageBuilder& b) {
    // The game's paths.ipl is written for 1/16 world units per coordinate unit.
    constexpr float kStockPathMultiplier = 0.0625f;
    const std::int32_t shift = b.sizeVariant() ? kSizeVariantShift : 0;
    b.PlantFloat(kPathMultiplier + shift, kStockPathMultiplier);
}

}  // namespace quindle::test
