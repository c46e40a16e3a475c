// The stock values of each concept, planted into a built image. Each concept keeps its
// planting in a file of its own (stock_<concept>.cpp); the builder calls them in turn.
#pragma once

#include "support/image_builder.h"

namespace quindle::test {

void PlantStockMapLimits(ImageBuilder& builder);
void PlantStockBounds(ImageBuilder& builder);
void PlantStockIplLimits(ImageBuilder& builder);
void PlantStockStreamingMemory(ImageBuilder& builder);
void PlantStockNodeLimits(ImageBuilder& builder);
void PlantStockWater(ImageBuilder& builder);
void PlantStockTestAction(ImageBuilder& builder);
void PlantStockPaths(ImageBuilder& builder);

}  // namespace quindle::test

#include <vector>

namespace quindle::test {

// One planted grid-conversion instruction (fmul or fadd with an absolute operand).
struct PlantedGridInstruction {
    std::int32_t address;  // reference-layout game address of its first byte
    bool multiply;         // fmul (D8 0D) rather than fadd (D8 05)
    std::int32_t operand;  // as planted (already 8 higher where the length asks for it)
    // Preceded by a byte D8, so the search's matching rule does not find it: its bytes
    // must survive every update.
    bool hidden;
    // Preceded by D9 07 (fld dword [edi]): the probe that tells a not yet redirected image.
    bool probe;
};

// Where the builder puts the grid instructions of the boundary update: every pattern of
// the redirect table with more hits than its highest listed hit number (unlisted hits
// before, between and after the listed ones), the original readers of the shared scale,
// and hidden occurrences, interleaved in one deterministic order.
std::vector<PlantedGridInstruction> GridInstructionLayout(bool sizeVariant);

}  // namespace quindle::test
