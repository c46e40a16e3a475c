// The on-disk structures of a PE32 file that the program reads and writes, kept apart from the
// image model. Fields are little-endian as on disk; the structures have no padding, so their
// sizes and field offsets are the file's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quindle::pe {

// "PE\0\0" and the COFF file header after it.
struct FileHeader {
    std::uint32_t signature;
    std::uint16_t machine;
    std::uint16_t numberOfSections;
    std::uint32_t timeDateStamp;
    std::uint32_t pointerToSymbolTable;
    std::uint32_t numberOfSymbols;
    std::uint16_t sizeOfOptionalHeader;
    std::uint16_t characteristics;
};

struct DataDirectory {
    std::uint32_t virtualAddress;
    std::uint32_t size;
};

// The PE32 (not PE32+) optional header.
struct OptionalHeader32 {
    std::uint16_t magic;
    std::uint8_t majorLinkerVersion;
    std::uint8_t minorLinkerVersion;
    std::uint32_t sizeOfCode;
    std::uint32_t sizeOfInitializedData;
    std::uint32_t sizeOfUninitializedData;
    std::uint32_t addressOfEntryPoint;
    std::uint32_t baseOfCode;
    std::uint32_t baseOfData;
    std::uint32_t imageBase;
    std::uint32_t sectionAlignment;
    std::uint32_t fileAlignment;
    std::uint16_t majorOperatingSystemVersion;
    std::uint16_t minorOperatingSystemVersion;
    std::uint16_t majorImageVersion;
    std::uint16_t minorImageVersion;
    std::uint16_t majorSubsystemVersion;
    std::uint16_t minorSubsystemVersion;
    std::uint32_t win32VersionValue;
    std::uint32_t sizeOfImage;
    std::uint32_t sizeOfHeaders;
    std::uint32_t checkSum;
    std::uint16_t subsystem;
    std::uint16_t dllCharacteristics;
    std::uint32_t sizeOfStackReserve;
    std::uint32_t sizeOfStackCommit;
    std::uint32_t sizeOfHeapReserve;
    std::uint32_t sizeOfHeapCommit;
    std::uint32_t loaderFlags;
    std::uint32_t numberOfRvaAndSizes;
    std::array<DataDirectory, 16> dataDirectories;
};

// One entry of the section table.
struct SectionHeader {
    std::array<char, 8> name;
    std::uint32_t virtualSize;
    std::uint32_t virtualAddress;
    std::uint32_t sizeOfRawData;
    std::uint32_t pointerToRawData;
    std::uint32_t pointerToRelocations;
    std::uint32_t pointerToLinenumbers;
    std::uint16_t numberOfRelocations;
    std::uint16_t numberOfLinenumbers;
    std::uint32_t characteristics;
};

static_assert(sizeof(FileHeader) == 24);
static_assert(sizeof(OptionalHeader32) == 224);
static_assert(offsetof(OptionalHeader32, sizeOfImage) == 56);
static_assert(sizeof(SectionHeader) == 40);
static_assert(offsetof(SectionHeader, virtualSize) == 8 && offsetof(SectionHeader, virtualAddress) == 12 &&
              offsetof(SectionHeader, sizeOfRawData) == 16 && offsetof(SectionHeader, pointerToRawData) == 20 &&
              offsetof(SectionHeader, characteristics) == 36);

// Where the DOS header keeps the file offset of the PE header.
inline constexpr std::int32_t kPeHeaderPointer = 0x3C;

// The game's executables keep the PE header at this fixed offset, and the program reads
// SizeOfImage there without following the DOS header.
inline constexpr std::int32_t kGamePeHeader = 0x880;
inline constexpr std::int32_t kGameSizeOfImage =
    kGamePeHeader + static_cast<std::int32_t>(sizeof(FileHeader) + offsetof(OptionalHeader32, sizeOfImage));
static_assert(kGameSizeOfImage == 0x8D0);

}  // namespace quindle::pe
