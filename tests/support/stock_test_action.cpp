#include <array>

#include "patches/sites/test_action_sites.h"
#include "support/stock_plants.h"

namespace quindle::test {

namespace {

// Every site is the operand of an instruction that loads the float there: fld dword [site].
constexpr std::array<std::uint8_t, 2> kFldDword{0xD9, 0x05};

void PlantReader(ImageBuilder& b, std::int32_t site) {
    b.PlantBytes(site - static_cast<std::int32_t>(kFldDword.size()), kFldDword);
    b.PlantInt(site, kTestActionOldTarget);
}

}  // namespace

void PlantStockTestAction(ImageBuilder& b) {
    // Every reader of the old constant, the optional one included, as the stock game has them.
    for (const TestActionList& list : kTestActionLists) {
        for (const std::int32_t site : list.Sites()) PlantReader(b, site);
    }
    PlantReader(b, kTestActionOptionalSite);
}

}  // namespace quindle::test
