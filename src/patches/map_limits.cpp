// Where the image keeps the current map limits, and whether an earlier update moved the arrays.
#include "patches/map_limits.h"

#include "limits/limit_table.h"
#include "pe/anchor_reads.h"

namespace quindle {

ObjectLimits ReadObjectLimits(const ExecutableImage& image) {
    const std::int32_t anchor = image.FindAnchor(kObjectCountAnchor);
    return {ReadIntNearAnchor(image, anchor, kIdeCountAt), ReadIntNearAnchor(image, anchor, kTobjCountAt),
            ReadIntNearAnchor(image, anchor, kTwoDfxCountAt)};
}

// Each count has its own anchor, so one can be absent while the other is still read.
IdLimits ReadIdLimits(const ExecutableImage& image) {
    return {ReadIntNearAnchor(image, image.FindAnchor(kIdCountAnchor), kIdCountAt),
            ReadIntNearAnchor(image, image.FindAnchor(kTxdCountAnchor), kTxdCountAt)};
}

bool AlreadyPatched(const ExecutableImage& image) {
    const auto ide = ReadIntNearAnchor(image, image.FindAnchor(kObjectCountAnchor), kIdeCountAt);
    if (!ide) {
        throw Refusal(
            "The map limits cannot be updated: ObjectCountAnchor was not found in this executable. "
            "Nothing was changed.");
    }
    // This one count decides the course of the whole update: a value other than the stock one
    // makes PatchMapLimits give back the earlier pools, skip the stock-value checks and leave the
    // search code as it is. That is why a missing count is refused above instead of being taken
    // for either answer.
    return *ide != IntStockOf(Limit::Ide);
}

}  // namespace quindle
