/*
 * Plants at each node site the stock value of the limit which that site names.
 */
#include "limits/limit_table.h"
#include "patches/node_limits.h"
#include "support/stock_plants.h"

namespace quindle::test {

void PlantStockNodeLimits(ImageBuilder& b) {
    for (const NodeSite& site : kNodeSites) b.PlantInt(site.address, IntStockOf(site.limit));
}

}  // namespace quindle::test
