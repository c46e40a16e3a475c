// The stock values of each concept, planted into a built image. Each concept keeps its
// planting in a file of its own (stock_<concept>.cpp); the builder calls them in turn.
#pragma once

#include "support/image_builder.h"

namespace quindle::testing {

void PlantStockMapLimits(ImageBuilder& builder);
void PlantStockBounds(ImageBuilder& builder);
void PlantStockIplLimits(ImageBuilder& builder);
void PlantStockStreamingMemory(ImageBuilder& builder);
void PlantStockNodeLimits(ImageBuilder& builder);

}  // namespace quindle::testing
