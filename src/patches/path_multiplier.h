// The executable's side of fitting paths.ipl: the path multiplier the game scales node
// coordinates by, and the world extent the boundary patch left, read and written in the image.
#pragma once

#include <cstdint>
#include <span>

#include "gamedata/paths_ipl.h"
#include "pe/image.h"

namespace quindle {

// Both lie 8 bytes higher in the executable told by its length.
std::int32_t PathMultiplierAddress(const ExecutableImage& image);
std::int32_t SectorScaleAddress(const ExecutableImage& image);

float ReadPathMultiplier(const ExecutableImage& image);
void WritePathMultiplier(ExecutableImage& image, float multiplier);
float ReadSectorScale(const ExecutableImage& image);

// FitPathLines with the extent and multiplier read from the image; the new multiplier is written
// into the image whenever the fitting got as far as the node lines (a syntax error included).
PathsFit FitPathsToImage(ExecutableImage& image, std::span<const std::uint8_t> file, char decimalSeparator);

}  // namespace quindle
