#include "core/map_limits.h"

#include "core/anchor_reads.h"

namespace quindle {

ObjectLimits ReadObjectLimits(const ExecutableImage& image) {
    const std::int32_t anchor = image.FindAnchor(kObjectCountAnchor);
    return {ReadIntNearAnchor(image, anchor, kIdeCountAt), ReadIntNearAnchor(image, anchor, kTobjCountAt),
            ReadIntNearAnchor(image, anchor, kTwoDfxCountAt)};
}

IdLimits ReadIdLimits(const ExecutableImage& image) {
    return {ReadIntNearAnchor(image, image.FindAnchor(kIdCountAnchor), kIdCountAt),
            ReadIntNearAnchor(image, image.FindAnchor(kTxdCountAnchor), kTxdCountAt)};
}

}  // namespace quindle
