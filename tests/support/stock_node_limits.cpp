#include "core/node_limits.h"
#include "support/stock_plants.h"

namespace quindle::test {

void PlantStockNodeLimits(ImageBuilder& b) {
    for (const NodeSite& site : kNodeSites) b.PlantInt(site.address, site.range.lowest);
}

}  // namespace quindle::test
