#include "patches/water_patch.h"

#include "pe/image_journal.h"

namespace quindle {

WaterCode ReadWaterCode(const ExecutableImage& image) {
    if (image.ReadByte(kWaterStockProbeB) == kWaterStockValue &&
        image.ReadByte(kWaterStockProbeA) == kWaterStockValue) {
        return WaterCode::Unpatched;
    }
    return image.ReadByte(kWaterPatchedProbe) == 0 ? WaterCode::Patched : WaterCode::Unsupported;
}

WaterCode PatchWaterClamps(ExecutableImage& image) {
    const WaterCode before = ReadWaterCode(image);
    if (before == WaterCode::Unpatched) {
        // Both blocks or neither: a block that does not fit the image leaves the image as it was.
        ApplyAsTransaction(image, [](ExecutableImage& copy) {
            copy.WriteBytes(kWaterBlockA, kWaterBlockABytes);
            copy.WriteBytes(kWaterBlockB, kWaterBlockBBytes);
        });
    }
    return before;
}

}  // namespace quindle
