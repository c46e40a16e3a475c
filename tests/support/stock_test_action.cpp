#include "core/test_action_sites.h"
#include "support/stock_plants.h"

namespace quindle::testing {

void PlantStockTestAction(ImageBuilder& b) {
    // Every reader of the old constant, the optional one included, as the stock game has them.
    for (const TestActionList& list : kTestActionLists) {
        for (const std::int32_t site : list.Sites()) b.PlantInt(site, kTestActionOldTarget);
    }
    b.PlantInt(kTestActionOptionalSite, kTestActionOldTarget);
}

}  // namespace quindle::testing
