// The entries of the game's text data (IDE and IPL files): fields separated by commas and/or
// blanks (space, tab, CR), up to a `#` comment. A game-sized folder holds some 100,000 entries,
// so an entry is split 16 bytes at a time and only the fields a reader looks at are kept. The
// hot parts are inline: the folder reader's loops hold them whole, their constants in registers
// and their results never passed through memory.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUINDLE_CLASSIFY_SSE2 1
#endif

namespace quindle {

// What each of 16 bytes is to an entry (bit i for bytes[i]): part of a field (neither a
// separator nor `#`), or a `#` that starts a comment.
struct ByteClasses {
    std::uint32_t field = 0;
    std::uint32_t comment = 0;
};

// The same test byte by byte: the builds without vector instructions use it.
ByteClasses ClassifyOneByOne(const char* bytes);

// With the processor's vector instructions where the build has them.
[[gnu::always_inline]] inline ByteClasses Classify(const char* bytes) {
#ifdef QUINDLE_CLASSIFY_SSE2
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const auto is = [&](char c) { return _mm_cmpeq_epi8(block, _mm_set1_epi8(c)); };
    const __m128i comment = is('#');
    const __m128i other = _mm_or_si128(_mm_or_si128(is(' '), is(',')), _mm_or_si128(_mm_or_si128(is('\t'), is('\r')), comment));
    return {~static_cast<std::uint32_t>(_mm_movemask_epi8(other)) & 0xFFFFu, static_cast<std::uint32_t>(_mm_movemask_epi8(comment))};
#else
    return ClassifyOneByOne(bytes);
#endif
}

// A plain decimal ([-]digits[.digits] or [-][digits].digits, at most 15 digits): its digits as
// an integer, its decimals (-1 without a point), and whether the text was one at all.
struct PlainDecimal {
    std::uint64_t digits = 0;
    std::int32_t decimals = -1;
    bool negative = false;
    bool plain = false;
};

// The general route, for any text that is no plain decimal: std::from_chars over the whole text,
// nullopt when that fails, does not fit or (a number) is not finite.
std::optional<std::int32_t> GeneralInteger(std::string_view text);
std::optional<double> GeneralNumber(std::string_view text);

namespace entry_detail {

constexpr std::size_t kBlock = 16;

[[gnu::always_inline]] inline bool IsDigit(char c) { return static_cast<unsigned>(c - '0') < 10; }

// The digits from `at` on, added to `digits` (kept in a local: stored through the reference at
// each digit, they cost twice as much). Wraps only past 15 digits, which are refused.
[[gnu::always_inline]] inline const char* ReadDigits(const char* at, const char* end, std::uint64_t& digits) {
    std::uint64_t value = digits;
    for (; at < end && IsDigit(*at); ++at) value = value * 10 + static_cast<unsigned>(*at - '0');
    digits = value;
    return at;
}

[[gnu::always_inline]] inline PlainDecimal ReadPlainDecimal(std::string_view text) {
    constexpr std::ptrdiff_t kMostDigits = 15;
    PlainDecimal decimal;
    const char* at = text.data();
    const char* const end = at + text.size();
    decimal.negative = at < end && *at == '-';
    if (decimal.negative) ++at;
    const char* const first = at;
    at = ReadDigits(at, end, decimal.digits);
    std::ptrdiff_t count = at - first;
    if (at < end && *at == '.') {
        const char* const fraction = ++at;
        at = ReadDigits(at, end, decimal.digits);
        decimal.decimals = static_cast<std::int32_t>(at - fraction);
        count += at - fraction;
    }
    decimal.plain = at == end && count > 0 && count <= kMostDigits;
    return decimal;
}

// Powers of ten that are exact doubles: up to 15 digits over one of them is one correctly
// rounded division, the value std::from_chars gives.
constexpr std::array<double, 16> kExactPowers{1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// `text` read into `value` as std::from_chars reads it whole; false when that fails. The result is
// no std::optional: returned through memory, its parts cost a stall each time they are read.
[[gnu::always_inline]] inline bool ReadInteger(std::string_view text, std::int32_t& value) {
    // Up to 99,999,999 always fits; a larger or other text takes the general route.
    if (const PlainDecimal plain = ReadPlainDecimal(text); plain.plain && plain.decimals < 0 && plain.digits <= 99'999'999) {
        const auto magnitude = static_cast<std::int32_t>(plain.digits);
        value = plain.negative ? -magnitude : magnitude;
        return true;
    }
    const std::optional<std::int32_t> general = GeneralInteger(text);
    if (general) value = *general;
    return general.has_value();
}

[[gnu::always_inline]] inline bool ReadNumber(std::string_view text, double& value) {
    if (const PlainDecimal plain = ReadPlainDecimal(text); plain.plain) {
        const double magnitude = static_cast<double>(plain.digits) / kExactPowers[static_cast<std::size_t>(std::max(plain.decimals, 0))];
        value = plain.negative ? -magnitude : magnitude;
        return true;
    }
    const std::optional<double> general = GeneralNumber(text);
    if (general) value = *general;
    return general.has_value();
}

// The set bits of a 16-bit mask (std::popcount is a library call where the processor's baseline
// has no instruction for it).
constexpr std::array<std::uint8_t, 256> kBitsSet = [] {
    std::array<std::uint8_t, 256> bits{};
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint8_t>((i & 1) + bits[i / 2]);
    return bits;
}();

[[gnu::always_inline]] inline std::size_t BitsSet(std::uint32_t mask) { return kBitsSet[mask & 0xFF] + kBitsSet[(mask >> 8) & 0xFF]; }

// The classes of line[base, base + 16), bytes past the line's end as separators. The last block
// of a line of 16 bytes or more is read as the line's last 16 bytes, shifted: nothing past the
// line is read.
[[gnu::always_inline]] inline ByteClasses ClassifyAt(std::string_view line, std::size_t base) {
    const std::size_t left = line.size() - base;
    if (left >= kBlock) return Classify(line.data() + base);
    if (line.size() >= kBlock) {
        const ByteClasses last = Classify(line.data() + line.size() - kBlock);
        return {last.field >> (kBlock - left), last.comment >> (kBlock - left)};
    }
    char tail[kBlock];
    std::memset(tail, ' ', kBlock);
    std::memcpy(tail, line.data() + base, left);
    return Classify(tail);
}

// A block's field bytes, cut at the first `#`; `ended` is set when there is one.
[[gnu::always_inline]] inline std::uint32_t FieldsBeforeComment(ByteClasses classes, bool& ended) {
    if (classes.comment == 0) return classes.field;
    ended = true;
    return classes.field & ((classes.comment & (0u - classes.comment)) - 1);
}

// The fields that begin in a block: field bytes after a separator (the line's start counts as
// one). `carried` is 1 when the byte before the block belongs to a field, and is set so for the
// next block.
[[gnu::always_inline]] inline std::uint32_t Begins(std::uint32_t field, std::uint32_t& carried) {
    const std::uint32_t begins = field & ~((field << 1 | carried) & 0xFFFFu);
    carried = field >> (kBlock - 1);
    return begins;
}

}  // namespace entry_detail

struct EntryFields {
    // The most fields a reader keeps (an IPL placement needs its ID and, after an optional
    // interior number, its x and y: five at most).
    static constexpr std::size_t kMostKept = 5;
    std::size_t count = 0;  // every field of the entry, kept or not

    // Field i, for i below both count and the number kept.
    std::string_view operator[](std::size_t i) const { return line.substr(start[i], length[i]); }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    // Field i read as WholeInteger and WholeNumber read it; false when it is no such number.
    bool ReadInteger(std::size_t i, std::int32_t& value) const { return entry_detail::ReadInteger((*this)[i], value); }
    bool ReadNumber(std::size_t i, double& value) const { return entry_detail::ReadNumber((*this)[i], value); }

    // Where the kept fields lie in the line (offsets rather than views: an entry is split some
    // 100,000 times per folder, and these are cheap to clear).
    std::string_view line;
    std::array<std::size_t, kMostKept> start{};
    std::array<std::size_t, kMostKept> length{};
};

// The fields of `line`: the first `keep` (at most kMostKept) kept, all counted.
[[gnu::always_inline]] inline EntryFields SplitEntry(std::string_view line, std::size_t keep) {
    using namespace entry_detail;
    keep = std::min(keep, EntryFields::kMostKept);
    EntryFields fields;
    fields.line = line;
    std::size_t started = 0, ended = 0, count = 0, base = 0;
    std::uint32_t carried = 0;
    bool comment = false;
    // The blocks that hold the fields kept. A field ends at the first byte after it that is no
    // field byte: a separator, a `#` or the line's end.
    for (; base < line.size() && ended < keep && !comment; base += kBlock) {
        const std::uint32_t field = FieldsBeforeComment(ClassifyAt(line, base), comment);
        const std::uint32_t previous = (field << 1 | carried) & 0xFFFFu;
        std::uint32_t finishes = ~field & previous;
        std::uint32_t begins = Begins(field, carried);
        count += BitsSet(begins);
        for (; begins != 0 && started < keep; begins &= begins - 1) fields.start[started++] = base + std::countr_zero(begins);
        for (; finishes != 0 && ended < keep; finishes &= finishes - 1, ++ended) {
            fields.length[ended] = base + std::countr_zero(finishes) - fields.start[ended];
        }
    }
    if (ended < started) fields.length[ended] = line.size() - fields.start[ended];  // runs to the line's end
    // The rest is only counted: whole blocks, then the last bytes.
    for (; base + kBlock <= line.size() && !comment; base += kBlock) {
        count += BitsSet(Begins(FieldsBeforeComment(Classify(line.data() + base), comment), carried));
    }
    if (base < line.size() && !comment) count += BitsSet(Begins(FieldsBeforeComment(ClassifyAt(line, base), comment), carried));
    fields.count = count;
    return fields;
}

// `text` as std::from_chars reads it whole (an optional '-', no '+', no blanks), nullopt when it
// is not such a number, does not fit or (a number) is not finite. Plain decimals ("-1800.25",
// "1000") are read directly, to the same value.
inline std::optional<std::int32_t> WholeInteger(std::string_view text) {
    std::int32_t value = 0;
    return entry_detail::ReadInteger(text, value) ? std::optional<std::int32_t>(value) : std::nullopt;
}
inline std::optional<double> WholeNumber(std::string_view text) {
    double value = 0;
    return entry_detail::ReadNumber(text, value) ? std::optional<double>(value) : std::nullopt;
}

}  // namespace quindle
