#include "core/bounds.h"
#include "core/limits.h"
#include "support/stock_plants.h"

namespace quindle::testing {

void PlantStockBounds(ImageBuilder& b) {
    // The probe of an image whose grid instructions are not yet redirected.
    b.PlantAnchor(kBuiltRedirectProbe, kRedirectProbe);
    b.PlantAnchor(kBuiltBoundsAnchor, kBoundsAnchor);
    b.PlantFloat(kBuiltBoundsAnchor + kBoundsWestAt, kStockWest);
    b.PlantFloat(kBuiltBoundsAnchor + kBoundsEastAt, kStockEast);
    b.PlantFloat(kBuiltBoundsAnchor + kBoundsSouthAt, kStockSouth);
    b.PlantFloat(kBuiltBoundsAnchor + kBoundsNorthAt, kStockNorth);
    b.PlantAnchor(kBuiltHeightAnchor, kHeightAnchor);
    b.PlantFloat(kBuiltHeightAnchor + kHeightAt, kStockHeight);
}

}  // namespace quindle::testing
