/*
 * Reads and writes the IPL limits as plain values at fixed addresses, without checking or rolling
 * back here. The draw distance is stored twice: a write sets both copies, while a read takes the
 * second alone, so the two must stay equal for the shown value to hold for both.
 */
#include "patches/ipl_limits.h"

namespace quindle {

std::int32_t DrawDistanceFirstAddress(const ExecutableImage& image) {
    return kDrawDistanceFirst + (image.IsSizeVariant() ? kSizeVariantShift : 0);
}

std::int32_t DrawDistanceSecondAddress(const ExecutableImage& image) {
    return kDrawDistanceSecond + (image.IsSizeVariant() ? kSizeVariantShift : 0);
}

IplLimits ReadIplLimits(const ExecutableImage& image) {
    return {image.ReadInt(kIplSiteA), image.ReadInt(kIplSiteB), image.ReadFloat(DrawDistanceSecondAddress(image))};
}

void WriteIplStatic(ExecutableImage& image, std::int32_t objects) { image.WriteInt(kIplSiteA, objects); }

void WriteIplDynamic(ExecutableImage& image, std::int32_t objects) { image.WriteInt(kIplSiteB, objects); }

void WriteDrawDistance(ExecutableImage& image, float distance) {
    image.WriteFloat(DrawDistanceFirstAddress(image), distance);
    image.WriteFloat(DrawDistanceSecondAddress(image), distance);
}

// The static value is already in the image when the dynamic one is written, so an abort at a later
// address leaves the earlier values changed.
void WriteIplLimits(ExecutableImage& image, const IplLimits& limits) {
    WriteIplStatic(image, limits.shownStatic);
    WriteIplDynamic(image, limits.shownDynamic);
    WriteDrawDistance(image, limits.drawDistance);
}

}  // namespace quindle
