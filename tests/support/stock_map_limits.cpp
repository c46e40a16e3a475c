#include "core/limits.h"
#include "core/map_limits.h"
#include "support/stock_plants.h"

namespace quindle::testing {

void PlantStockMapLimits(ImageBuilder& b) {
    b.PlantAnchor(kBuiltObjectCountAnchor, kObjectCountAnchor);
    b.PlantInt(kBuiltObjectCountAnchor + kIdeCountAt, kIdeRange.lowest);
    b.PlantInt(kBuiltObjectCountAnchor + kTobjCountAt, kTobjRange.lowest);
    b.PlantInt(kBuiltObjectCountAnchor + kTwoDfxCountAt, kTwoDfxRange.lowest);
    b.PlantAnchor(kBuiltIdCountAnchor, kIdCountAnchor);
    b.PlantInt(kBuiltIdCountAnchor + kIdCountAt, kIdRange.lowest);
    b.PlantAnchor(kBuiltTxdCountAnchor, kTxdCountAnchor);
    b.PlantInt(kBuiltTxdCountAnchor + kTxdCountAt, kTxdRange.lowest);
}

}  // namespace quindle::testing
