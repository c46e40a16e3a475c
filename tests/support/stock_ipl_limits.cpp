#include "limits/limit_table.h"
#include "patches/ipl_limits.h"
#include "support/stock_plants.h"

namespace quindle::test {

void PlantStockIplLimits(ImageBuilder& b) {
    b.PlantInt(kIplSiteA, IntRangeOf(Limit::IplStatic).lowest);
    b.PlantInt(kIplSiteB, IntRangeOf(Limit::IplDynamic).lowest);
    // Both copies sit 8 bytes higher in the executable told by its length.
    const std::int32_t shift = b.sizeVariant() ? kSizeVariantShift : 0;
    b.PlantFloat(kDrawDistanceFirst + shift, FloatStockOf(Limit::DrawDistance));
    b.PlantFloat(kDrawDistanceSecond + shift, FloatStockOf(Limit::DrawDistance));
}

}  // namespace quindle::test
