// Any bytes opened as an executable: the open either refuses (Refusal, InvalidOffsetAbort)
// or reads every value, and neither the readers nor the typed access that follows may
// touch memory outside the buffer (the sanitizers watch that).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "patches/open_sequence.h"
#include "pe/image.h"
#include "pe/section_table.h"

using namespace quindle;

namespace {

std::int32_t IntAt(const std::uint8_t* data, std::size_t size, std::size_t at) {
    if (at + 4 > size) return static_cast<std::int32_t>(at * 0x10001u);
    return static_cast<std::int32_t>(data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
                                     std::uint32_t{data[at + 3]} << 24);
}

// Typed reads and writes at addresses taken from the file itself, through the windows the
// open set: each either lands inside the buffer or is refused.
void TouchAddresses(ExecutableImage& image, const std::uint8_t* data, std::size_t size) {
    const std::size_t before = image.ImageData().size();
    for (std::size_t at = 0; at < 64; at += 4) {
        const std::int32_t address = IntAt(data, size, at);
        try {
            const std::int32_t offset = image.ToImageOffset(address);
            QUINDLE_FUZZ_CHECK(offset >= 0 && offset < image.GetImageSize());
            image.WriteInt(address, image.ReadInt(address) ^ 0x5A5A5A5A);
            (void)image.ReadFloat(address);
        } catch (const InvalidOffsetAbort&) {
        }
    }
    QUINDLE_FUZZ_CHECK(image.ImageData().size() == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ExecutableImage image(std::vector<std::uint8_t>(data, data + size));
    try {
        (void)ReadCurrentValues(image);
        // A second growth on top of the page every open adds, and back.
        if (GrowImage(image, 3 * kPageSize)) QUINDLE_FUZZ_CHECK(GrowImage(image, -3 * kPageSize));
        QUINDLE_FUZZ_CHECK(!GrowImage(image, 100));
    } catch (const Refusal&) {
    } catch (const InvalidOffsetAbort&) {
    }
    TouchAddresses(image, data, size);
    return 0;
}
