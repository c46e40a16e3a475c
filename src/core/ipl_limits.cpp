/*
 * Reads the two IPL limits from fixed addresses, which are the same for both executables, and the
 * draw distance from an address that moves by kSizeVariantShift in the size variant.
 */
#include "core/ipl_limits.h"

namespace quindle {

std::int32_t DrawDistanceFirstAddress(const ExecutableImage& image) {
    return kDrawDistanceFirst + (image.IsSizeVariant() ? kSizeVariantShift : 0);
}

std::int32_t DrawDistanceSecondAddress(const ExecutableImage& image) {
    return kDrawDistanceSecond + (image.IsSizeVariant() ? kSizeVariantShift : 0);
}

IplLimits ReadIplLimits(const ExecutableImage& image) {
    return {image.ReadInt(kIplSiteA), image.ReadInt(kIplSiteB),
            image.ReadFloat(DrawDistanceSecondAddress(image))};
}

}  // namespace quindle
