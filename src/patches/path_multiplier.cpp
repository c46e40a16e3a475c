/*
 * Finds the two scales for the executable at hand and fits node lines to them: the sector scale
 * gives the world extent, which goes into FitPathLines together with the current multiplier.
 */
#include "patches/path_multiplier.h"

#include "patches/sites/path_multiplier_sites.h"
#include "patches/sites/sector_redirects.h"

namespace quindle {

namespace {

// The shift matters: SectorScale moves from 0x69124C to 0x691254, which in the reference layout is
// the address of SectorOffsetY.
std::int32_t SizeVariantAddress(const ExecutableImage& image, std::int32_t address) {
    return address + (image.IsSizeVariant() ? kSizeVariantShift : 0);
}

}  // namespace

std::int32_t PathMultiplierAddress(const ExecutableImage& image) { return SizeVariantAddress(image, kPathMultiplier); }
std::int32_t SectorScaleAddress(const ExecutableImage& image) { return SizeVariantAddress(image, kSectorScale); }

float ReadPathMultiplier(const ExecutableImage& image) { return image.ReadFloat(PathMultiplierAddress(image)); }
void WritePathMultiplier(ExecutableImage& image, float multiplier) {
    image.WriteFloat(PathMultiplierAddress(image), multiplier);
}
float ReadSectorScale(const ExecutableImage& image) { return image.ReadFloat(SectorScaleAddress(image)); }

PathsFit FitPathsToImage(ExecutableImage& image, std::span<const std::uint8_t> file, char decimalSeparator) {
    const float extent = WorldExtent(ReadSectorScale(image));
    PathsFit fit = FitPathLines(file, ReadPathMultiplier(image), extent, decimalSeparator);
    // The old multiplier has been read by now, so a second fit on the same image starts from the
    // one written here.
    if (fit.WritesMultiplier()) WritePathMultiplier(image, fit.MultiplierToWrite());
    return fit;
}

}  // namespace quindle
