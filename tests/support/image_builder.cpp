/*
 * Builds a PE32 image in memory with known values at known places. The constructor does all the
 * work in a fixed order: headers, optional noise, entry point, variant probes, then stock values.
 * Callers name a place by its reference-layout address; Shifted moves it for the chosen variant,
 * OffsetOf turns it into a buffer offset, and PlantAtOffset writes there. The planted_ flags run
 * alongside bytes_, one per byte, so that planting twice on the same byte throws. Poke takes
 * buffer offsets and passes by both the shifts and the flags.
 */
#include "support/image_builder.h"
#include "support/stock_plants.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "pe/pe_format.h"
#include "pe/section_table.h"
#include "pe/variant_probes.h"

namespace quindle::test {

namespace {

// Net shift of a reference-layout address in each variant: from the given address on,
// the shift is the one of the row (addresses up to 0x489D48 never move). This is the
// table the translation's step-by-step shifts (core/variant_probes.h, ShiftStep) must add up
// to, written down apart from them so that a slip in either shows.
struct NetShift {
    // First reference address the row holds for. Rows must stand in ascending order, because
    // Shifted lets the last matching row win.
    std::int32_t from;
    // The whole shift from the reference layout, not an addition to the row before: in Variant1
    // 0x4A7FF1 moves by 32 to 0x4A8011, not by 16 + 32.
    std::int32_t shift;
};
constexpr std::array<NetShift, 4> kVariant1Shifts{{{0x489D49, 16}, {0x4A7FF1, 32}, {0x602FE1, -192}, {0x6290C1, -80}}};
constexpr std::array<NetShift, 4> kVariant2Shifts{{{0x489D49, 16}, {0x4A7FF1, 32}, {0x602FE1, -32}, {0x629021, 80}}};
// The second row ends the shift: from 0x537FF1 on, addresses equal the reference ones again.
constexpr std::array<NetShift, 2> kVariant3Shifts{{{0x489D49, 16}, {0x537FF1, 0}}};
constexpr std::array<NetShift, 3> kVariant4Shifts{{{0x489D49, 16}, {0x602FF1, -48}, {0x629031, 64}}};

std::span<const NetShift> ShiftsOf(Variant variant) {
    switch (variant) {
        case Variant::Variant1: return kVariant1Shifts;
        case Variant::Variant2: return kVariant2Shifts;
        case Variant::Variant3: return kVariant3Shifts;
        case Variant::Variant4: return kVariant4Shifts;
        case Variant::Reference: break;
    }
    // No rows for the reference layout, so Shifted returns its addresses unchanged.
    return {};
}

// Lowest byte first: 0x12345678 becomes 78 56 34 12.
std::array<std::uint8_t, 4> Le(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// Checks no bounds: the caller must make sure that at + 3 lies inside the buffer.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

constexpr std::int32_t kPeHeader = pe::kGamePeHeader;

}  // namespace

ImageBuilder::ImageBuilder(BuildOptions options) : options_(options) {
    // A length below the natural one, 0 included, is raised to it, so the four sections fit.
    const std::int32_t size = std::max(options.fileSize, kBuiltNaturalSize);
    bytes_.assign(static_cast<std::size_t>(size), 0);
    planted_.assign(bytes_.size(), false);
    WriteHeaders();
    // Noise overwrites everything past the headers without looking at planted_, so it has to come
    // before the first planting.
    if (options.noise) FillWithNoise();
    // The entry point is a return, so the image is a do-nothing program a loader can run.
    const std::uint8_t ret = 0xC3;
    // Address 0x401000 is file offset 0xC00 and matches addressOfEntryPoint 0x1000. It lies below
    // the first shift, so it is the same in every variant.
    PlantBytes(kImageBase + 0x1000, std::span(&ret, 1));
    PlantProbes();
    if (options.plantStock) PlantStockValues();
}

std::int32_t ImageBuilder::Shifted(std::int32_t referenceAddress) const {
    std::int32_t shift = 0;
    for (const NetShift& row : ShiftsOf(options_.variant)) {
        if (referenceAddress >= row.from) shift = row.shift;
    }
    return referenceAddress + shift;
}

// The shift comes first, since the section bounds are compared with the variant's own addresses.
// Under Variant2 0x6A0000 becomes 0x6A0050, which is 0x20050 into .data and gives offset 0x20050 +
// 0x27DE00 = 0x29DE50.
std::int32_t ImageBuilder::OffsetOf(std::int32_t referenceAddress) const {
    const std::int32_t address = Shifted(referenceAddress);
    for (const BuiltSection& s : kBuiltSections) {
        const std::int32_t start = kImageBase + s.virtualAddress;
        // Bounded by the raw size, not the virtual one, since only raw bytes exist in the file: an
        // address in the zero tail of .text ends in the throw below.
        if (s.sizeOfRawData > kWindowMinRawSize && address >= start && address < start + s.sizeOfRawData) {
            return address - start + s.pointerToRawData;
        }
    }
    throw std::logic_error("builder: address outside the windows");
}

void ImageBuilder::PlantAtOffset(std::int32_t offset, std::span<const std::uint8_t> bytes) {
    if (offset < 0 || static_cast<std::size_t>(offset) + bytes.size() > bytes_.size()) {
        throw std::logic_error("builder: planting outside the image");
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto at = static_cast<std::size_t>(offset) + i;
        // Checked byte by byte while writing, so on a clash the bytes before it have already been
        // written and marked.
        if (planted_[at]) throw std::logic_error("builder: two stock values share offset " + std::to_string(at));
        planted_[at] = true;
        bytes_[at] = bytes[i];
    }
}

void ImageBuilder::PlantBytes(std::int32_t referenceAddress, std::span<const std::uint8_t> bytes) {
    PlantAtOffset(OffsetOf(referenceAddress), bytes);
}

void ImageBuilder::PlantInt(std::int32_t referenceAddress, std::int32_t value) {
    PlantBytes(referenceAddress, Le(value));
}

void ImageBuilder::PlantFloat(std::int32_t referenceAddress, float value) {
    // Plants the bit pattern: 1.0f goes in as 0x3F800000, bytes 00 00 80 3F.
    PlantInt(referenceAddress, std::bit_cast<std::int32_t>(value));
}

void ImageBuilder::PlantAnchor(std::int32_t referenceAddress, const Anchor& anchor) {
    const auto a = Le(anchor.first);
    const auto b = Le(anchor.second);
    const std::array<std::uint8_t, 8> pattern{a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]};
    // The eight pattern bytes can rule out at most eight values, so the search stops at 0xD4 at
    // the latest.
    std::uint8_t guard = 0xCC;
    while (std::find(pattern.begin(), pattern.end(), guard) != pattern.end()) ++guard;
    // Takes one off the anchor's offset, not off its address: a shift row may begin right at the
    // anchor, and the address before it would then land elsewhere. That byte must still be
    // unplanted, or this throws.
    PlantAtOffset(OffsetOf(referenceAddress) - 1, std::span(&guard, 1));
    PlantBytes(referenceAddress, pattern);
}

// Leaves planted_ alone: a free byte that was poked can still be planted later, and a planted one
// still refuses.
void ImageBuilder::Poke(std::int32_t bufferOffset, std::span<const std::uint8_t> bytes) {
    if (bufferOffset < 0 || static_cast<std::size_t>(bufferOffset) + bytes.size() > bytes_.size()) {
        throw std::logic_error("builder: poke outside the image");
    }
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + bufferOffset);
}

void ImageBuilder::PokeInt(std::int32_t bufferOffset, std::int32_t value) { Poke(bufferOffset, Le(value)); }

// A structure's bytes as they stand on disk (the structures are little-endian, as x86 is).
template <typename T>
void PutStruct(std::vector<std::uint8_t>& b, std::size_t at, const T& value) {
    static_assert(std::endian::native == std::endian::little);
    std::memcpy(&b[at], &value, sizeof value);
}

void ImageBuilder::WriteHeaders() {
    auto& b = bytes_;
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, pe::kPeHeaderPointer, kPeHeader);
    pe::FileHeader file{};
    std::memcpy(&file.signature, "PE\0\0", 4);
    file.machine = 0x14C;  // i386
    file.numberOfSections = static_cast<std::uint16_t>(kBuiltSections.size());
    file.sizeOfOptionalHeader = sizeof(pe::OptionalHeader32);
    file.characteristics = 0x010F;  // executable, 32-bit, relocations stripped
    PutStruct(b, kPeHeader, file);

    pe::OptionalHeader32 optional{};
    optional.magic = 0x10B;  // PE32
    optional.sizeOfCode = static_cast<std::uint32_t>(kBuiltSections[0].sizeOfRawData);
    optional.addressOfEntryPoint = 0x1000;
    optional.baseOfCode = 0x1000;
    optional.baseOfData = static_cast<std::uint32_t>(kBuiltSections[2].virtualAddress);
    optional.imageBase = kImageBase;
    optional.sectionAlignment = 0x1000;
    optional.fileAlignment = 0x200;
    optional.majorOperatingSystemVersion = 4;
    optional.majorSubsystemVersion = 4;
    optional.sizeOfImage = kBuiltSizeOfImage;  // at 0x8D0, where the program reads it
    optional.sizeOfHeaders = kBuiltHeaderSize;
    optional.subsystem = 3;  // console
    optional.sizeOfStackReserve = 0x100000;
    optional.sizeOfStackCommit = 0x1000;
    optional.sizeOfHeapReserve = 0x100000;
    optional.sizeOfHeapCommit = 0x1000;
    optional.numberOfRvaAndSizes = 16;
    PutStruct(b, kPeHeader + sizeof(pe::FileHeader), optional);
    // 0x880 + 0x18 for signature and file header + 0xE0 for the optional header is 0x978. The
    // section headers must follow without a gap, since a loader finds them from these sizes.
    static_assert(kPeHeader + sizeof(pe::FileHeader) + sizeof(pe::OptionalHeader32) == kBuiltSectionTable);

    std::size_t header = kBuiltSectionTable;
    for (const BuiltSection& s : kBuiltSections) {
        pe::SectionHeader section{};
        // Copied without a terminator; the zeroed structure pads the rest of the name.
        std::memcpy(section.name.data(), s.name, std::strlen(s.name));
        section.virtualSize = static_cast<std::uint32_t>(s.virtualSize);
        section.virtualAddress = static_cast<std::uint32_t>(s.virtualAddress);
        section.sizeOfRawData = static_cast<std::uint32_t>(s.sizeOfRawData);
        section.pointerToRawData = static_cast<std::uint32_t>(s.pointerToRawData);
        section.characteristics = s.characteristics;
        PutStruct(b, header, section);
        header += sizeof(pe::SectionHeader);
    }
    // From here on, planting anywhere in the first 0xC00 bytes throws.
    std::fill(planted_.begin(), planted_.begin() + kBuiltHeaderSize, true);
}

void ImageBuilder::FillWithNoise() {
    // The fixed seed gives the same noise in every run. It must not be 0, because a xorshift
    // generator never leaves that state.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    // Runs to the end of the buffer, so the bytes appended for a longer file become noise too.
    for (std::size_t i = kBuiltHeaderSize; i < bytes_.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bytes_[i] = static_cast<std::uint8_t>(state >> 32);
    }
}

void ImageBuilder::PlantProbes() {
    // Probes are read through the first window without any shift.
    const std::int32_t delta = kImageBase + kBuiltSections[0].virtualAddress - kBuiltSections[0].pointerToRawData;
    const auto probe = [&](const Probe& p, bool holds) {
        // A probe that must fail gets its value with all bits flipped, so it cannot match by
        // chance on zeros or noise.
        const std::uint8_t value = holds ? p.value : static_cast<std::uint8_t>(p.value ^ 0xFF);
        PlantAtOffset(p.address - delta, std::span(&value, 1));
    };
    const Variant v = options_.variant;
    probe(kProbeAnyVariant, v != Variant::Reference);
    // The first probe settles the reference layout. For the others, the second splits 1 and 2 from
    // 3 and 4, and a last one parts the pair: Variant4 is the case where both kProbeVariants12 and
    // kProbeVariant3 fail. Probes off the chosen path are left unplanted.
    if (v == Variant::Reference) return;
    const bool oneOrTwo = v == Variant::Variant1 || v == Variant::Variant2;
    probe(kProbeVariants12, oneOrTwo);
    if (oneOrTwo) {
        probe(kProbeVariant1, v == Variant::Variant1);
    } else {
        probe(kProbeVariant3, v == Variant::Variant3);
    }
}

// Hands out *this while the constructor is still running, so the buffer, flags and options must be
// set up before this call. Routines must not plant on each other's bytes, or the constructor
// throws.
void ImageBuilder::PlantStockValues() {
    // One planting routine per concept, each in its own file (stock_*.cpp).
    PlantStockMapLimits(*this);
    PlantStockBounds(*this);
    PlantStockIplLimits(*this);
    PlantStockStreamingMemory(*this);
    PlantStockNodeLimits(*this);
    PlantStockWater(*this);
    PlantStockTestAction(*this);
    PlantStockPaths(*this);
}

std::vector<std::uint8_t> BuildStockImage(Variant variant, std::int32_t fileSize) {
    return ImageBuilder({.variant = variant, .fileSize = fileSize}).Build();
}

}  // namespace quindle::test
