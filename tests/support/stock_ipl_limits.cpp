#include "core/ipl_limits.h"
#include "core/limits.h"
#include "support/stock_plants.h"

namespace quindle::test {

void PlantStockIplLimits(ImageBuilder& b) {
    b.PlantInt(kIplSiteA, kIplStaticRange.lowest);
    b.PlantInt(kIplSiteB, kIplDynamicRange.lowest);
    // Both copies sit 8 bytes higher in the executable told by its length.
    const std::int32_t shift = b.sizeVariant() ? kSizeVariantShift : 0;
    b.PlantFloat(kDrawDistanceFirst + shift, kStockDrawDistance);
    b.PlantFloat(kDrawDistanceSecond + shift, kStockDrawDistance);
}

}  // namespace quindle::test
