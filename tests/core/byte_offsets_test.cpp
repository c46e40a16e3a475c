// Searches through the offsets of a pattern's first byte give exactly what a search over the
// whole image gives, also after writes that remove the byte or put it in new places.
#include <gtest/gtest.h>

#include <random>

#include "pe/byte_offsets.h"
#include "support/reference_search.h"

namespace quindle {
namespace {

// Few distinct bytes, so partial matches, skipped occurrences and stale offsets are common.
TEST(ByteOffsets, AgreeWithTheByteByByteRuleAcrossWrites) {
    std::mt19937 random(4242);
    for (int round = 0; round < 2000; ++round) {
        const int alphabet = 2 + static_cast<int>(random() % 3);
        const auto symbol = [&] { return static_cast<std::uint8_t>(0x40 + random() % alphabet); };
        std::vector<std::uint8_t> bytes(1 + random() % 200);
        for (auto& b : bytes) b = symbol();
        ExecutableImage image(bytes);
        ByteOffsets index = FindByteOffsets(image, 0x40);

        for (int search = 0; search < 6; ++search) {
            std::vector<std::uint8_t> pattern(1 + random() % 6);
            for (auto& b : pattern) b = symbol();
            pattern[0] = 0x40;
            ASSERT_EQ(FindAllBytes(image, index, pattern), test::FindAllBytesByteByByte(image.ImageData(), pattern))
                << "round " << round << " search " << search;

            std::vector<std::uint8_t> written(1 + random() % 6);
            for (auto& b : written) b = symbol();
            const auto at = static_cast<std::int32_t>(random() % image.ImageData().size());
            if (static_cast<std::size_t>(at) + written.size() > image.ImageData().size()) continue;
            image.WriteBytes(at, written);
            NoteWrite(index, at, written);
        }
    }
}

TEST(ByteOffsets, RefuseAPatternThatBeginsWithAnotherByte) {
    const ExecutableImage image(std::vector<std::uint8_t>{0xD8, 0x0D, 0xD9});
    const ByteOffsets index = FindByteOffsets(image, 0xD8);
    EXPECT_EQ(index.offsets, std::vector<std::int32_t>{0});
    const std::uint8_t other[] = {0xD9};
    EXPECT_THROW(FindAllBytes(image, index, other), std::logic_error);
}

}  // namespace
}  // namespace quindle
