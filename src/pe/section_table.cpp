/*
 * Walks the section headers from ".text" to the last one and rewrites the last one's fields so
 * that the section ends exactly at SizeOfImage. Reading and growing both rely on the same walk,
 * which throws Refusal before any change is made. ReadSectionTable derives the windows from the
 * headers before the last, then sets ImageEnd, then calls GrowImage, which adds to the values just
 * set. Each call therefore grows the image by another page.
 */
#include "pe/section_table.h"

#include <cstddef>

#include "pe/pe_format.h"

namespace quindle {

namespace {

// A section header and the offsets of the fields read from it.
constexpr std::int32_t kHeaderSize = sizeof(pe::SectionHeader);
constexpr std::int32_t kVirtualSize = offsetof(pe::SectionHeader, virtualSize);
constexpr std::int32_t kVirtualAddress = offsetof(pe::SectionHeader, virtualAddress);
constexpr std::int32_t kSizeOfRawData = offsetof(pe::SectionHeader, sizeOfRawData);
constexpr std::int32_t kPointerToRawData = offsetof(pe::SectionHeader, pointerToRawData);
constexpr std::int32_t kCharacteristics = offsetof(pe::SectionHeader, characteristics);

constexpr std::int32_t kTextName1 = 0x7865742E;  // ".tex"
constexpr std::int32_t kTextName2 = 0x74;        // "t" and three zero bytes

// The 64-bit offset keeps the addition from overflowing near the top of the 32-bit range.
bool HeaderInImage(const ExecutableImage& image, std::int64_t header) {
    return header >= 0 && header + kHeaderSize <= image.GetImageSize();
}

// Visits every header before the last one; returns the walk.
template <typename Visit>
SectionWalk Walk(const ExecutableImage& image, Visit visit) {
    const std::int32_t text = image.FindIntPair(kTextName1, kTextName2);
    if (text < 0) {
        throw Refusal("This file is not a supported executable: its section table (\".text\") was not found.");
    }
    std::int64_t current = text;
    for (;;) {
        const std::int64_t next = current + kHeaderSize;
        // Both headers must fit, since both addresses are read below; a table whose last header
        // ends the file is refused.
        if (!HeaderInImage(image, current) || !HeaderInImage(image, next)) {
            throw Refusal("This file is not a supported executable: its section table runs past the end of the file.");
        }
        const std::int32_t nextAddress = image.ReadIntAtOffset(next + kVirtualAddress);
        const std::int32_t currentAddress = image.ReadIntAtOffset(current + kVirtualAddress);
        // A zeroed header after the last one stops the walk: 0 is a multiple of 256, but not above
        // the current address.
        if (nextAddress % 256 != 0 || currentAddress >= nextAddress) break;
        visit(current);
        current = next;
    }
    return {text, static_cast<std::int32_t>(current)};
}

void CheckSizeOfImage(const ExecutableImage& image) {
    if (image.GetImageSize() < kSizeOfImageOffset + 4) {
        throw Refusal("This file is not a supported executable: it is too short to hold a PE header.");
    }
}

}  // namespace

SectionWalk WalkSectionTable(const ExecutableImage& image) {
    return Walk(image, [](std::int64_t) {});
}

void CheckSectionTable(const ExecutableImage& image) {
    CheckSizeOfImage(image);
    WalkSectionTable(image);
}

bool ReadSectionTable(ExecutableImage& image) {
    CheckSizeOfImage(image);
    // Collected locally and set only after the walk, so a Refusal leaves the windows alone; one
    // that is not found keeps its present value.
    SectionWindow windows[2] = {image.FirstWindow(), image.SecondWindow()};
    int found = 0;
    const SectionWalk walk = Walk(image, [&](std::int64_t header) {
        const std::int32_t rawSize = image.ReadIntAtOffset(header + kSizeOfRawData);
        // The first two large sections win; a raw size of exactly 0x50000 is too small.
        if (rawSize <= kWindowMinRawSize || found >= 2) return;
        const std::int32_t address = image.ReadIntAtOffset(header + kVirtualAddress);
        const std::int32_t pointer = image.ReadIntAtOffset(header + kPointerToRawData);
        // Header fields of a damaged file may be anything; keep the arithmetic defined.
        const auto wrap = [](std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); };
        const std::int32_t start = wrap(std::int64_t{address} + kImageBase);
        // The third number is game address minus file offset: taking it from start + 0x10 gives
        // pointer + 0x10.
        windows[found++] = {start, wrap(std::int64_t{start} + rawSize), wrap(std::int64_t{start} - pointer)};
    });
    image.SetWindows(windows[0], windows[1]);

    const std::int64_t last = walk.last;
    const std::int32_t lastAddress = image.ReadIntAtOffset(last + kVirtualAddress);
    const std::int32_t sizeOfImage = image.ReadIntAtOffset(kSizeOfImageOffset);
    // With SizeOfImage 0x900000 and the last section at 0x8F0000, this is 0x10000. Unsigned
    // arithmetic wraps where signed would overflow.
    const auto expectedVirtualSize =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(sizeOfImage) - static_cast<std::uint32_t>(lastAddress));
    if (image.ReadIntAtOffset(last + kVirtualSize) != expectedVirtualSize) {
        image.WriteIntAtOffset(last + kVirtualSize, expectedVirtualSize);
    }
    if (image.ReadIntAtOffset(last + kCharacteristics) != kLastSectionCharacteristics) {
        image.WriteIntAtOffset(last + kCharacteristics, kLastSectionCharacteristics);
    }
    image.SetImageEnd(static_cast<std::int32_t>(static_cast<std::uint32_t>(lastAddress) +
                                                static_cast<std::uint32_t>(expectedVirtualSize) +
                                                static_cast<std::uint32_t>(kImageBase)));
    return GrowImage(image, kPageSize);
}

// Zero and negative multiples pass the test. Both checks come before the first write, so a Refusal
// changes nothing.
bool GrowImage(ExecutableImage& image, std::int32_t bytes) {
    if (bytes % kPageSize != 0) return false;
    CheckSizeOfImage(image);
    const SectionWalk walk = WalkSectionTable(image);
    const auto add = [bytes](std::int32_t v) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + static_cast<std::uint32_t>(bytes));
    };
    // SizeOfImage, VirtualSize and ImageEnd must move by the same amount, or the last section
    // would no longer end at SizeOfImage.
    image.WriteIntAtOffset(kSizeOfImageOffset, add(image.ReadIntAtOffset(kSizeOfImageOffset)));
    const std::int64_t virtualSize = std::int64_t{walk.last} + kVirtualSize;
    image.WriteIntAtOffset(virtualSize, add(image.ReadIntAtOffset(virtualSize)));
    image.SetImageEnd(add(image.ImageEnd()));
    return true;
}

}  // namespace quindle
