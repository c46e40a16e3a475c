// Synthetic gta-vc.exe images for tests and benchmarks: a valid PE32 file (PE header at
// 0x880, so SizeOfImage sits at 0x8D0) whose sections are laid out like the game's, with
// every stock value planted at its game address in the reference layout or a variant.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pe/image.h"

namespace quindle::test {

// Section layout of every built image.
struct BuiltSection {
    const char* name;
    std::int32_t virtualAddress;
    std::int32_t virtualSize;
    std::int32_t pointerToRawData;
    std::int32_t sizeOfRawData;
    std::uint32_t characteristics;
};

inline constexpr std::int32_t kBuiltHeaderSize = 0xC00;
// The first section header (PE header at 0x880, a standard PE32 optional header).
inline constexpr std::int32_t kBuiltSectionTable = 0x978;
inline constexpr std::array<BuiltSection, 4> kBuiltSections{{
    // Code: the first window, 0x401000..0x67E000; its zero tail 0x67E000..0x67F000 has no file bytes.
    {".text", 0x1000, 0x27E000, 0xC00, 0x27D000, 0x60000020u},
    // Too small to be a window.
    {".rdata", 0x27F000, 0x1000, 0x27DC00, 0x200, 0x40000040u},
    // Data: the second window, 0x680000..0x6E0000, followed by the game's zero-filled arrays.
    {".data", 0x280000, 0x2E0000, 0x27DE00, 0x60000, 0xC0000040u},
    // The last section: its VirtualSize (0x2E4) is normalised to SizeOfImage at every open.
    {".rsrc", 0x560000, 0x2E4, 0x2DDE00, 0x400, 0x40000040u},
}};
inline constexpr std::int32_t kBuiltSizeOfImage = 0x561000;
inline constexpr std::int32_t kBuiltNaturalSize = 0x2DE200;

// Where the builder places the anchors that have no fixed game address (reference layout).
inline constexpr std::int32_t kBuiltObjectCountAnchor = 0x55FEAE;  // IDE count lands on 0x55FEC1
inline constexpr std::int32_t kBuiltIdCountAnchor = 0x48DCF9;      // ID count lands on 0x48DD17
inline constexpr std::int32_t kBuiltTxdCountAnchor = 0x580FCD;     // TXD count lands on 0x580FD6
inline constexpr std::int32_t kBuiltBoundsCodeAnchor = 0x5F0000;
inline constexpr std::int32_t kBuiltBoundsAnchor = 0x6A0000;
inline constexpr std::int32_t kBuiltBoundsAnchor2 = 0x6A0040;
inline constexpr std::int32_t kBuiltBoundsAnchor3 = 0x6A0080;
inline constexpr std::int32_t kBuiltInsetAnchor10 = 0x6A00C0;
inline constexpr std::int32_t kBuiltInsetAnchor50 = 0x6A0100;
inline constexpr std::int32_t kBuiltInsetAnchor100 = 0x6A0140;
inline constexpr std::int32_t kBuiltHeightAnchor = 0x6A0180;

struct BuildOptions {
    Variant variant = Variant::Reference;
    // 0 keeps the natural length; a larger length appends zero bytes after the last
    // section (kSizeVariantLength gives the executable told by its length).
    std::int32_t fileSize = 0;
    bool plantStock = true;
    // Fill every byte the builder does not plant with seeded pseudo-random bytes instead of
    // zeros, so searches meet as many false starts as in real code (benchmarks, fuzz seeds).
    bool noise = false;
};

class ImageBuilder {
public:
    explicit ImageBuilder(BuildOptions options = {});

    Variant variant() const { return options_.variant; }
    bool sizeVariant() const { return static_cast<std::int32_t>(bytes_.size()) == kSizeVariantLength; }

    // Reference-layout game address -> address in this variant (the net-shift table).
    std::int32_t Shifted(std::int32_t referenceAddress) const;
    // Reference-layout game address -> buffer offset in this image.
    std::int32_t OffsetOf(std::int32_t referenceAddress) const;

    // Plant at a reference-layout game address. Planting over bytes planted before
    // throws, so two stock values can never silently share a place.
    void PlantBytes(std::int32_t referenceAddress, std::span<const std::uint8_t> bytes);
    void PlantInt(std::int32_t referenceAddress, std::int32_t value);
    void PlantFloat(std::int32_t referenceAddress, float value);
    // The anchor's 8 bytes, preceded by a guard byte that is none of the anchor's bytes,
    // so the search's matching rule is sure to start afresh at the anchor.
    void PlantAnchor(std::int32_t referenceAddress, const Anchor& anchor);

    // Overwrite without the overlap check (tests that damage an image on purpose).
    void Poke(std::int32_t bufferOffset, std::span<const std::uint8_t> bytes);
    void PokeInt(std::int32_t bufferOffset, std::int32_t value);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> Build() const { return bytes_; }

private:
    void WriteHeaders();
    void FillWithNoise();
    void PlantProbes();
    void PlantStockValues();
    void PlantAtOffset(std::int32_t offset, std::span<const std::uint8_t> bytes);

    BuildOptions options_;
    std::vector<std::uint8_t> bytes_;
    std::vector<bool> planted_;
};

// A stock image of the given variant and length.
std::vector<std::uint8_t> BuildStockImage(Variant variant = Variant::Reference, std::int32_t fileSize = 0);

// Every variant, for tests that run over all of them.
inline constexpr std::array<Variant, 5> kAllVariants{Variant::Reference, Variant::Variant1, Variant::Variant2,
                                                     Variant::Variant3, Variant::Variant4};

}  // namespace quindle::test
