#include "pe/image.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

#include "io/file_io.h"
#include "pe/byte_offsets.h"
#include "pe/image_journal.h"
#include "pe/variant_probes.h"

namespace quindle {

std::string ReportInvalidOffset(std::int32_t address) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06X", static_cast<std::uint32_t>(address));
    return std::string("ERROR: 0x") + digits + " is NOT a valid offset! Quitting...";
}

std::string HexText(std::uint32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "0x%X", static_cast<unsigned>(value));
    return digits;
}

const char* VariantName(Variant variant) {
    switch (variant) {
        case Variant::Reference: return "reference";
        case Variant::Variant1: return "variant1";
        case Variant::Variant2: return "variant2";
        case Variant::Variant3: return "variant3";
        case Variant::Variant4: return "variant4";
    }
    return "reference";
}

ExecutableImage::ExecutableImage(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {
    if (data_.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw Refusal("The file is too large: an executable must be smaller than 2 GiB.");
    }
}

void ExecutableImage::Store(std::size_t at, std::span<const std::uint8_t> bytes) {
    if (journal_.journal != nullptr) journal_.journal->Record(at, std::span(data_).subspan(at, bytes.size()));
    std::copy(bytes.begin(), bytes.end(), data_.begin() + static_cast<std::ptrdiff_t>(at));
}

namespace {

void SetReason(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

std::string SystemReason() { return std::generic_category().message(errno); }

}  // namespace

bool ExecutableImage::LoadImage(const std::filesystem::path& path, FileAccess access, std::string* why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        SetReason(why, ec ? ec.message() : "not a regular file");
        return false;
    }
    // The save asks the same question first: a file that can neither be replaced nor written in
    // place (read-only, in use) fails here, at open, instead of after the user's work at save
    // time. The C runtime under Wine opens a read-only file for writing all the same, so the
    // check comes before the stream below.
    if (access == FileAccess::ReadWrite) {
        if (const FileResult writable = CheckWritable(path); !writable) {
            SetReason(why, writable.errorNumber != 0 ? std::generic_category().message(writable.errorNumber)
                                                     : writable.error);
            return false;
        }
    }
    auto mode = std::ios::binary | std::ios::in | std::ios::ate;
    if (access == FileAccess::ReadWrite) mode |= std::ios::out;
    errno = 0;
    std::fstream stream(path, mode);
    if (!stream.is_open()) {
        SetReason(why, errno ? SystemReason() : "cannot open the file");
        return false;
    }
    const std::streamoff length = stream.tellg();
    if (length < 0) {
        SetReason(why, "cannot tell the file's length");
        return false;
    }
    if (length > std::numeric_limits<std::int32_t>::max()) {
        SetReason(why, "the file is too large (2 GiB or more)");
        return false;
    }
    std::vector<std::uint8_t> bytes;
    SizeForFile(bytes, static_cast<std::size_t>(length));
    stream.seekg(0);
    stream.read(reinterpret_cast<char*>(bytes.data()), length);
    if (stream.gcount() != length) {
        SetReason(why, "the file could not be read completely");
        return false;
    }
    data_ = std::move(bytes);
    first_ = {};
    second_ = {};
    imageEnd_ = 0;
    return true;
}

void ExecutableImage::SetWindows(const SectionWindow& first, const SectionWindow& second) {
    first_ = first;
    second_ = second;
}

bool ExecutableImage::ProbeIs(std::int32_t gameAddress, std::uint8_t value) const {
    // Probes always go through the first window's delta, unshifted, whatever window
    // the address lies in; a probe outside the buffer is simply not the probe value.
    const std::int64_t offset = std::int64_t{gameAddress} - first_.Delta;
    return offset >= 0 && offset < static_cast<std::int64_t>(data_.size()) &&
           data_[static_cast<std::size_t>(offset)] == value;
}

Variant ExecutableImage::DetectVariant() const {
    if (!ProbeIs(kProbeAnyVariant.address, kProbeAnyVariant.value)) return Variant::Reference;
    if (ProbeIs(kProbeVariants12.address, kProbeVariants12.value)) {
        return ProbeIs(kProbeVariant1.address, kProbeVariant1.value) ? Variant::Variant1 : Variant::Variant2;
    }
    return ProbeIs(kProbeVariant3.address, kProbeVariant3.value) ? Variant::Variant3 : Variant::Variant4;
}

namespace {

// Address arithmetic wraps like the game's own 32-bit registers would.
std::int32_t Add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

std::int32_t ExecutableImage::ShiftForVariant(std::int32_t a) const {
    if (a <= kImageBase || !ProbeIs(kProbeAnyVariant.address, kProbeAnyVariant.value)) return a;
    // Each step compares the address as already shifted by the steps before it (the steps are
    // named in variant_probes.h, beside the note on the builder's independent table).
    const auto step = [&a](const ShiftStep& s) {
        if (a > s.above) a = Add(a, s.by);
    };
    step(kShiftEveryVariant);
    if (ProbeIs(kProbeVariants12.address, kProbeVariants12.value)) {
        step(kShiftCode);
        if (a > kShiftData.above) {
            a = Add(a, kShiftData.by);
            if (ProbeIs(kProbeVariant1.address, kProbeVariant1.value)) a = Add(a, kShiftVariant1Data);
        }
        step(kShiftLate);
    } else if (ProbeIs(kProbeVariant3.address, kProbeVariant3.value)) {
        step(kShiftVariant3);
    } else {
        step(kShiftData);
        step(kShiftLate);
    }
    return a;
}

std::int32_t ExecutableImage::ToImageOffset(std::int32_t address) const {
    return static_cast<std::int32_t>(SpanAt(address, 1));
}

std::size_t ExecutableImage::SpanAt(std::int32_t address, std::int32_t span) const {
    const std::int32_t a = ShiftForVariant(address);
    std::int64_t offset;
    if (first_.Start <= a && a < first_.End) {
        offset = std::int64_t{a} - first_.Delta;
    } else if (second_.Start <= a && a < second_.End) {
        offset = std::int64_t{a} - second_.Delta;
    } else {
        offset = a;  // taken as a buffer offset
    }
    // The whole value must lie inside the buffer: a window whose raw data runs past
    // the end of a truncated file must not lead outside it.
    if (offset < 0 || offset + span > static_cast<std::int64_t>(data_.size())) {
        throw InvalidOffsetAbort(a);
    }
    return static_cast<std::size_t>(offset);
}

std::uint8_t ExecutableImage::ReadByte(std::int32_t address) const { return data_[SpanAt(address, 1)]; }

std::int32_t ExecutableImage::ReadInt(std::int32_t address) const {
    const std::size_t at = SpanAt(address, 4);
    return static_cast<std::int32_t>(std::uint32_t{data_[at]} | std::uint32_t{data_[at + 1]} << 8 |
                                     std::uint32_t{data_[at + 2]} << 16 | std::uint32_t{data_[at + 3]} << 24);
}

float ExecutableImage::ReadFloat(std::int32_t address) const { return std::bit_cast<float>(ReadInt(address)); }

void ExecutableImage::WriteBytes(std::int32_t address, std::span<const std::uint8_t> bytes) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw InvalidOffsetAbort(address);
    }
    Store(SpanAt(address, static_cast<std::int32_t>(bytes.size())), bytes);
}

void ExecutableImage::WriteByte(std::int32_t address, std::uint8_t value) { WriteBytes(address, std::span(&value, 1)); }

namespace {

std::array<std::uint8_t, 4> LittleEndian(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

}  // namespace

void ExecutableImage::WriteInt(std::int32_t address, std::int32_t value) { WriteBytes(address, LittleEndian(value)); }

void ExecutableImage::WriteFloat(std::int32_t address, float value) {
    WriteInt(address, std::bit_cast<std::int32_t>(value));
}

std::int32_t ExecutableImage::ReadIntAtOffset(std::int64_t offset) const {
    if (offset < 0 || offset + 4 > static_cast<std::int64_t>(data_.size())) {
        throw InvalidOffsetAbort(static_cast<std::int32_t>(offset));
    }
    const auto at = static_cast<std::size_t>(offset);
    return static_cast<std::int32_t>(std::uint32_t{data_[at]} | std::uint32_t{data_[at + 1]} << 8 |
                                     std::uint32_t{data_[at + 2]} << 16 | std::uint32_t{data_[at + 3]} << 24);
}

void ExecutableImage::WriteIntAtOffset(std::int64_t offset, std::int32_t value) {
    if (offset < 0 || offset + 4 > static_cast<std::int64_t>(data_.size())) {
        throw InvalidOffsetAbort(static_cast<std::int32_t>(offset));
    }
    Store(static_cast<std::size_t>(offset), LittleEndian(value));
}

namespace {

// How many bytes from the first on equal the first.
std::size_t LeadingRun(std::span<const std::uint8_t> pattern) {
    std::size_t lead = 1;
    while (lead < pattern.size() && pattern[lead] == pattern[0]) ++lead;
    return lead;
}

// How many of the `size` bytes from `bytes` on equal `value`, compared 32 bytes at a time; a run
// of zeros (an executable's padding, often hundreds of kilobytes) a kilobyte at a time first,
// through the C library's compare, which is many times faster than a loop.
std::size_t RunLength(const std::uint8_t* bytes, std::size_t size, std::uint8_t value) {
    static constexpr std::array<std::uint8_t, 1024> kZeros{};
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    const std::uint64_t repeated = 0x0101010101010101ull * value;
    const auto differing = [&](std::size_t at) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, kWord);
        return word ^ repeated;
    };
    std::size_t at = 0;
    if (value == 0) {
        while (size - at >= kZeros.size() && std::memcmp(bytes + at, kZeros.data(), kZeros.size()) == 0) {
            at += kZeros.size();
        }
    }
    while (at + 4 * kWord <= size &&
           (differing(at) | differing(at + kWord) | differing(at + 2 * kWord) | differing(at + 3 * kWord)) == 0) {
        at += 4 * kWord;
    }
    for (; at + kWord <= size; at += kWord) {
        if (const std::uint64_t d = differing(at); d != 0) {
            const int bits = std::endian::native == std::endian::little ? std::countr_zero(d) : std::countl_zero(d);
            return at + static_cast<std::size_t>(bits) / 8;
        }
    }
    while (at < size && bytes[at] == value) ++at;
    return at;
}

// One forward pass with a match counter: on a mismatch the counter drops to 0 and the
// failing byte is not compared with the first pattern byte again; after a hit the scan
// goes on behind it. Only the offsets that hold the first pattern byte can start a match:
// `next(pos)` gives the first of them at or after pos (or the size when there is none), so
// the pass jumps from candidate to candidate and compares only the bytes after one.
//
// A run of the first pattern byte (the zeros of padding, for a pattern that begins with 0) would
// make every offset a candidate. There the attempts repeat with a period: a pattern that begins
// with `lead` copies of its first byte fails at its (lead+1)th byte, which is that byte again,
// and the next attempt starts behind it. So the attempts that lie wholly inside the run are
// skipped in one step; they could not have hit.
template <typename NextCandidate, typename OnHit>
void ScanWithMatchingRule(std::span<const std::uint8_t> image, std::span<const std::uint8_t> pattern,
                          NextCandidate next, OnHit onHit) {
    const std::size_t length = pattern.size();
    const std::size_t size = image.size();
    if (length == 0 || length > size) return;
    const std::uint8_t* base = image.data();
    const std::size_t lead = LeadingRun(pattern);
    std::size_t pos = 0;
    while (pos < size) {
        std::size_t start = next(pos);
        if (start >= size) return;
        if (lead < length && start + lead < size && base[start + lead] == pattern[0]) {
            const std::size_t period = lead + 1;
            const std::size_t failing = RunLength(base + start, size - start, pattern[0]) / period;
            start += failing * period;
            if (start >= size) return;
            if (base[start] != pattern[0]) {
                pos = start;
                continue;
            }
        }
        std::size_t matched = 1;
        while (matched < length && start + matched < size && base[start + matched] == pattern[matched]) {
            ++matched;
        }
        if (matched == length) {
            if (!onHit(static_cast<std::int32_t>(start))) return;
            pos = start + length;
        } else {
            pos = start + matched + 1;  // the failing byte is consumed by the mismatch
        }
    }
}

// The whole image: memchr finds the candidates, so a pass runs at memory speed.
template <typename OnHit>
void ScanWithMatchingRule(std::span<const std::uint8_t> image, std::span<const std::uint8_t> pattern, OnHit onHit) {
    if (pattern.empty()) return;
    const std::uint8_t* base = image.data();
    const std::size_t size = image.size();
    ScanWithMatchingRule(
        image, pattern,
        [&](std::size_t pos) {
            const void* found = std::memchr(base + pos, pattern[0], size - pos);
            return found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - base) : size;
        },
        onHit);
}

}  // namespace

std::int32_t ExecutableImage::FindBytes(std::span<const std::uint8_t> pattern) const {
    std::int32_t first = -1;
    ScanWithMatchingRule(data_, pattern, [&](std::int32_t at) {
        first = at;
        return false;
    });
    return first;
}

std::int32_t ExecutableImage::FindIntPair(std::int32_t first, std::int32_t second) const {
    const auto a = LittleEndian(first);
    const auto b = LittleEndian(second);
    const std::array<std::uint8_t, 8> pattern{a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]};
    return FindBytes(pattern);
}

std::vector<std::int32_t> ExecutableImage::FindAllBytes(std::span<const std::uint8_t> pattern) const {
    std::vector<std::int32_t> hits;
    ScanWithMatchingRule(data_, pattern, [&](std::int32_t at) {
        hits.push_back(at);
        return true;
    });
    return hits;
}

}  // namespace quindle

namespace quindle {

ByteOffsets FindByteOffsets(const ExecutableImage& image, std::uint8_t value) {
    ByteOffsets index{value, {}};
    const std::uint8_t single[1] = {value};
    ScanWithMatchingRule(image.ImageData(), single, [&](std::int32_t at) {
        index.offsets.push_back(at);
        return true;
    });
    return index;
}

std::vector<std::int32_t> FindAllBytes(const ExecutableImage& image, const ByteOffsets& index,
                                       std::span<const std::uint8_t> pattern) {
    if (!pattern.empty() && pattern[0] != index.value) {
        throw std::logic_error("FindAllBytes: the pattern does not begin with the indexed byte");
    }
    const auto& data = image.ImageData();
    const auto& offsets = index.offsets;
    auto candidate = offsets.begin();
    std::vector<std::int32_t> hits;
    ScanWithMatchingRule(
        data, pattern,
        [&](std::size_t pos) {
            // Offsets written over since the index was taken may no longer hold the byte.
            while (candidate != offsets.end() && (static_cast<std::size_t>(*candidate) < pos ||
                                                  data[static_cast<std::size_t>(*candidate)] != index.value)) {
                ++candidate;
            }
            return candidate == offsets.end() ? data.size() : static_cast<std::size_t>(*candidate);
        },
        [&](std::int32_t at) {
            hits.push_back(at);
            return true;
        });
    return hits;
}

void NoteWrite(ByteOffsets& index, std::int32_t offset, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != index.value) continue;
        const auto at = static_cast<std::int32_t>(offset + static_cast<std::int64_t>(i));
        const auto place = std::lower_bound(index.offsets.begin(), index.offsets.end(), at);
        if (place == index.offsets.end() || *place != at) index.offsets.insert(place, at);
    }
}

}  // namespace quindle
