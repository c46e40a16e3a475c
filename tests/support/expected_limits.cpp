/*
 * Works out expected images by writing plain 32-bit values into a copy of an opened image. A test
 * takes the builder and image from OpenStockImage, passes the opened bytes to one of the Expect
 * functions, and can list mismatches with DifferingOffsets. The Expect functions take their bytes
 * by value, so the caller's copy stays as it was and results can be chained. Game addresses go
 * through the builder's OffsetOf, so the builder must be the one that made the image.
 */
#include "support/expected_limits.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "patches/ipl_limits.h"
#include "patches/node_limits.h"
#include "patches/open_sequence.h"
#include "patches/streaming_memory.h"

namespace quindle::test {

namespace {

// Stores the value low byte first: 300 becomes 2C 01 00 00. A negative offset turns into a huge
// index, so at() throws for it as for one past the end.
void PutInt(std::vector<std::uint8_t>& bytes, std::int32_t offset, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes.at(static_cast<std::size_t>(offset + i)) = static_cast<std::uint8_t>(v >> (8 * i));
}

std::int32_t GetInt(const std::vector<std::uint8_t>& bytes, std::int32_t offset) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{bytes.at(static_cast<std::size_t>(offset + i))} << (8 * i);
    return static_cast<std::int32_t>(v);
}

}  // namespace

OpenedStock OpenStockImage(Variant variant, std::int32_t length) {
    ImageBuilder builder({.variant = variant, .fileSize = length});
    ExecutableImage image(builder.Build());
    ReadCurrentValues(image);
    return {std::move(builder), std::move(image)};
}

std::vector<std::uint8_t> ExpectIplUpdate(const ImageBuilder& builder, std::vector<std::uint8_t> opened,
                                          std::int32_t staticObjects, std::int32_t dynamicObjects, float drawDistance) {
    // Only the two draw distance addresses move with the size variant here; the two IPL sites are
    // looked up unshifted.
    const std::int32_t shift = builder.sizeVariant() ? kSizeVariantShift : 0;
    PutInt(opened, builder.OffsetOf(kIplSiteA), staticObjects);
    PutInt(opened, builder.OffsetOf(kIplSiteB), dynamicObjects);
    // The float's bit pattern is stored, not its rounded value: 300.0 is 0x43960000.
    PutInt(opened, builder.OffsetOf(kDrawDistanceFirst + shift), std::bit_cast<std::int32_t>(drawDistance));
    PutInt(opened, builder.OffsetOf(kDrawDistanceSecond + shift), std::bit_cast<std::int32_t>(drawDistance));
    return opened;
}

std::vector<std::uint8_t> ExpectStreamingUpdate(const ImageBuilder& builder, std::vector<std::uint8_t> opened,
                                                std::int32_t megabytes, bool widened) {
    const std::int32_t push = builder.OffsetOf(kStreamingPush);
    if (widened) {
        // The block begins right after the 2-byte short push and moves by the 3 bytes the
        // operand grows.
        const std::int32_t from = push + 2;
        // The block is copied out first because its old and new places overlap, and because the
        // long operand written below covers its first three bytes.
        std::vector<std::uint8_t> block(opened.begin() + from, opened.begin() + from + kStreamingBlockLength);
        for (const std::int32_t site : kStreamingDisplacements) {
            const std::int32_t at = builder.OffsetOf(site) - from;
            // The block moves up while the targets stay, so each displacement shrinks by the same
            // amount: 0x100 becomes 0xFD. Unsigned arithmetic lets negative displacements wrap
            // without signed overflow.
            PutInt(block, at, static_cast<std::int32_t>(static_cast<std::uint32_t>(GetInt(block, at)) - kPushWidening));
        }
        std::copy(block.begin(), block.end(), opened.begin() + from + kPushWidening);
        opened.at(static_cast<std::size_t>(push)) = kPushImm32;
    }
    PutInt(opened, push + 1, megabytes);
    // Megabytes become bytes by a shift of 20: 50 gives 52,428,800. From 2048 up the stored value
    // reads as negative when signed, and 4096 wraps to 0.
    PutInt(opened, builder.OffsetOf(kStreamingByteCount), static_cast<std::int32_t>(std::uint32_t(megabytes) << 20));
    return opened;
}

std::vector<std::uint8_t> ExpectNodeUpdate(const ImageBuilder& builder, std::vector<std::uint8_t> opened,
                                           const std::array<std::int32_t, 4>& limits) {
    for (std::size_t i = 0; i < kNodeSites.size(); ++i)
        PutInt(opened, builder.OffsetOf(kNodeSites[i].address), limits[i]);
    return opened;
}

std::vector<std::int32_t> DifferingOffsets(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // Different lengths count as a mistake in the test and throw, rather than being reported as
    // differences.
    if (a.size() != b.size()) throw std::logic_error("images of different lengths");
    std::vector<std::int32_t> offsets;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) offsets.push_back(static_cast<std::int32_t>(i));
    }
    return offsets;
}

}  // namespace quindle::test
