/*
 * Reader and writer share one index: element i belongs to kNodeSites[i], so element 2 is ColModels
 * at 0x4C03B0, and reordering that table reorders both.
 */
#include "patches/node_limits.h"

#include "pe/image_journal.h"

namespace quindle {

NodeLimits ReadNodeLimits(const ExecutableImage& image) {
    NodeLimits values{};
    for (std::size_t i = 0; i < kNodeSites.size(); ++i) values[i] = image.ReadInt(kNodeSites[i].address);
    return values;
}

void WriteNodeLimits(ExecutableImage& image, const NodeLimits& limits) {
    ApplyAsTransaction(image, [&limits](ExecutableImage& copy) {
        for (std::size_t i = 0; i < kNodeSites.size(); ++i) copy.WriteInt(kNodeSites[i].address, limits[i]);
    });
}

}  // namespace quindle
