// The executable image: the whole gta-vc.exe held in memory, address translation
// from the reference layout onto the opened variant, bounds-checked typed access and
// the pattern searches that locate code whose address is not fixed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "pe/errors.h"

namespace quindle {

inline constexpr std::int32_t kImageBase = 0x400000;
// One executable is told by its exact length; some boundary and draw-distance data
// lie 8 bytes higher in it.
inline constexpr std::int32_t kSizeVariantLength = 4395987;
inline constexpr std::int32_t kSizeVariantShift = 8;

// A run of game addresses [Start, End) backed by file bytes; Delta is subtracted
// from a covered address to give its buffer offset.
struct SectionWindow {
    std::int32_t Start = 0;
    std::int32_t End = 0;
    std::int32_t Delta = 0;
    bool operator==(const SectionWindow&) const = default;
};

// An 8-byte pattern given as the two little-endian integers FindIntPair takes; the
// values that belong to it lie at fixed distances from its first byte.
struct Anchor {
    std::int32_t first;
    std::int32_t second;
};

enum class Variant { Reference, Variant1, Variant2, Variant3, Variant4 };

const char* VariantName(Variant variant);

enum class FileAccess { ReadOnly, ReadWrite };

class ImageJournal;

class ExecutableImage {
public:
    ExecutableImage() = default;
    // An image over bytes already in memory (tests, fuzzing, the command line's dry runs).
    explicit ExecutableImage(std::vector<std::uint8_t> bytes);

    // Reads the whole file. ReadWrite also requires what the save will need (CheckWritable of
    // file_io.h: the file opens for writing now), so a read-only executable, or one in use, fails
    // at open rather than at save. A short read, or a file
    // of 2 GiB or more, is a failed load. On failure the image is unchanged and
    // `why` (when given) receives the reason.
    bool LoadImage(const std::filesystem::path& path, FileAccess access = FileAccess::ReadWrite,
                   std::string* why = nullptr);

    std::int32_t GetImageSize() const { return static_cast<std::int32_t>(data_.size()); }
    bool IsSizeVariant() const { return GetImageSize() == kSizeVariantLength; }
    const std::vector<std::uint8_t>& ImageData() const { return data_; }

    const SectionWindow& FirstWindow() const { return first_; }
    const SectionWindow& SecondWindow() const { return second_; }
    std::int32_t ImageEnd() const { return imageEnd_; }
    void SetWindows(const SectionWindow& first, const SectionWindow& second);
    void SetImageEnd(std::int32_t imageEnd) { imageEnd_ = imageEnd; }

    // Which variant the probe bytes name; a probe outside the image reads as "not the probe value".
    Variant DetectVariant() const;

    // The translation's first step alone: a reference-layout game address -> the game address
    // of the same place in the opened variant (unchanged in the reference layout, and for
    // addresses up to the image base). Code that names a place relative to itself needs it.
    std::int32_t ShiftForVariant(std::int32_t address) const;

    // Game address (reference layout) or buffer offset -> buffer offset.
    // Throws InvalidOffsetAbort for an address that is in no window and not below the size.
    std::int32_t ToImageOffset(std::int32_t address) const;

    std::uint8_t ReadByte(std::int32_t address) const;
    std::int32_t ReadInt(std::int32_t address) const;
    float ReadFloat(std::int32_t address) const;
    void WriteBytes(std::int32_t address, std::span<const std::uint8_t> bytes);
    void WriteByte(std::int32_t address, std::uint8_t value);
    void WriteInt(std::int32_t address, std::int32_t value);
    void WriteFloat(std::int32_t address, float value);

    // Header fields are read at plain buffer offsets, without any translation.
    std::int32_t ReadIntAtOffset(std::int64_t offset) const;
    void WriteIntAtOffset(std::int64_t offset, std::int32_t value);

    // The searches share one matching rule (see image.cpp): a partial match that fails
    // resumes after the failing byte, so some overlapping occurrences are not found.
    // Hit numbers of the boundary patch depend on exactly this rule.
    std::int32_t FindBytes(std::span<const std::uint8_t> pattern) const;
    std::int32_t FindIntPair(std::int32_t first, std::int32_t second) const;
    std::vector<std::int32_t> FindAllBytes(std::span<const std::uint8_t> pattern) const;
    std::int32_t FindAnchor(const Anchor& anchor) const { return FindIntPair(anchor.first, anchor.second); }

private:
    friend class ImageJournal;

    // Every write ends here, so that a journal open on the image sees the bytes it replaces.
    void Store(std::size_t at, std::span<const std::uint8_t> bytes);
    bool ProbeIs(std::int32_t gameAddress, std::uint8_t value) const;
    // Offset of `span` bytes at `address`, or InvalidOffsetAbort when any of them lies outside.
    std::size_t SpanAt(std::int32_t address, std::int32_t span) const;

    std::vector<std::uint8_t> data_;
    SectionWindow first_;
    SectionWindow second_;
    std::int32_t imageEnd_ = 0;
    // The journal recording this image's writes (image_journal.h). It is not part of the image's
    // value: a copy, or an image moved from this one, is an image of its own with no journal, and
    // an image assigned to keeps its own.
    struct JournalLink {
        ImageJournal* journal = nullptr;
        JournalLink() = default;
        JournalLink(const JournalLink&) noexcept {}
        JournalLink& operator=(const JournalLink&) noexcept { return *this; }
    };
    JournalLink journal_;
};

}  // namespace quindle
