// The entries of the game's text data (IDE and IPL files): lines of fields separated by commas
// and/or blanks (space, tab, CR), each line up to a `#` comment. A game-sized folder holds some
// 100,000 entries, so a file is classified once, 16 bytes at a time (32 on processors with
// AVX2), into bit maps (where fields begin and end, line ends, comment marks) and each entry is
// then split with bit operations, keeping only the fields a reader looks at. The hot parts are
// inline: the folder reader's loops hold them whole, their constants in registers and their
// results never passed through memory.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUINDLE_CLASSIFY_SSE2 1
#endif
#if defined(__x86_64__) && defined(__GNUC__)
// The wide path: functions built for AVX2, POPCNT and BMI1/2 beside the baseline ones, taken
// only on processors that have them. Everything they call inline is built for the same.
#define QUINDLE_WIDE_PATH 1
#define QUINDLE_WIDE_TARGET gnu::target("avx2,popcnt,bmi,bmi2")
#else
#define QUINDLE_WIDE_TARGET  // no wide path: the functions for it are never called
#endif

namespace quindle {

// What each of 16 bytes is to an entry (bit i for bytes[i]): part of a field (neither a
// separator nor a mark), or a mark: a line end (LF) or a `#` that starts a comment (rare: the
// byte itself tells which).
struct ByteClasses {
    std::uint32_t field = 0;
    std::uint32_t mark = 0;
};

// The same test byte by byte: the builds without vector instructions use it.
ByteClasses ClassifyOneByOne(const char* bytes);

// With the processor's vector instructions where the build has them.
[[gnu::always_inline]] inline ByteClasses Classify(const char* bytes) {
#ifdef QUINDLE_CLASSIFY_SSE2
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const auto is = [&](char c) { return _mm_cmpeq_epi8(block, _mm_set1_epi8(c)); };
    const __m128i mark = _mm_or_si128(is('\n'), is('#'));
    const __m128i other = _mm_or_si128(_mm_or_si128(_mm_or_si128(is(' '), is(',')), _mm_or_si128(is('\t'), is('\r'))), mark);
    return {~static_cast<std::uint32_t>(_mm_movemask_epi8(other)) & 0xFFFFu, static_cast<std::uint32_t>(_mm_movemask_epi8(mark))};
#else
    return ClassifyOneByOne(bytes);
#endif
}

// The instructions the hot loops of reading entries are built for: the baseline (SSE2, which
// every x86-64 processor has; byte by byte on other processors), or the wide path where the
// processor has it (32 bytes classified at a time, a line's fields counted in one instruction).
enum class Instructions { Baseline, Wide };
Instructions ProcessorInstructions();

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
// each digit, they cost twice as much). Wraps only past 15 digits, which are refused. A text
// `kFollowed` by a byte that is no digit, point or sign (a field inside its file is) needs no
// test of its end at each byte.
template <bool kFollowed>
[[gnu::always_inline]] inline const char* ReadDigits(const char* at, const char* end, std::uint64_t& digits) {
    std::uint64_t value = digits;
    for (; kFollowed || at < end; ++at) {
        const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
        if (digit > 9) break;
        value = value * 10 + digit;
    }
    digits = value;
    return at;
}

// The bytes that end a field: separators and marks.
[[gnu::always_inline]] inline bool EndsField(char c) {
    constexpr std::uint64_t kEnds = std::uint64_t{1} << ' ' | std::uint64_t{1} << ',' | std::uint64_t{1} << '\t' |
                                    std::uint64_t{1} << '\r' | std::uint64_t{1} << '\n' | std::uint64_t{1} << '#';
    const auto u = static_cast<unsigned char>(c);
    return u < 64 && (kEnds >> u & 1) != 0;
}

// The decimal from `at` up to `end` (kFollowed: up to the first byte that ends a field, `end`
// unused). A field inside its file is followed by a separator or a mark, so it is read without
// knowing where it ends: the digits stop at it, and it is a plain decimal when that byte ends
// the field.
template <bool kFollowed>
[[gnu::always_inline]] inline PlainDecimal ReadPlainDecimal(const char* at, const char* end) {
    constexpr std::ptrdiff_t kMostDigits = 15;
    PlainDecimal decimal;
    decimal.negative = (kFollowed || at < end) && *at == '-';
    if (decimal.negative) ++at;
    const char* const first = at;
    at = ReadDigits<kFollowed>(at, end, decimal.digits);
    std::ptrdiff_t count = at - first;
    if ((kFollowed || at < end) && *at == '.') {
        const char* const fraction = ++at;
        at = ReadDigits<kFollowed>(at, end, decimal.digits);
        decimal.decimals = static_cast<std::int32_t>(at - fraction);
        count += at - fraction;
    }
    decimal.plain = (kFollowed ? EndsField(*at) : at == end) && count > 0 && count <= kMostDigits;
    return decimal;
}

// Powers of ten that are exact doubles: up to 15 digits over one of them is one correctly
// rounded division, the value std::from_chars gives.
constexpr std::array<double, 16> kExactPowers{1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A plain decimal as an integer that always fits (up to 99,999,999), or as a number (one
// correctly rounded division, the value std::from_chars gives); false when it is neither.
[[gnu::always_inline]] inline bool IntegerOf(const PlainDecimal& plain, std::int32_t& value) {
    if (!plain.plain || plain.decimals >= 0 || plain.digits > 99'999'999) return false;
    const auto magnitude = static_cast<std::int32_t>(plain.digits);
    value = plain.negative ? -magnitude : magnitude;
    return true;
}
[[gnu::always_inline]] inline bool NumberOf(const PlainDecimal& plain, double& value) {
    if (!plain.plain) return false;
    const double magnitude = static_cast<double>(plain.digits) / kExactPowers[static_cast<std::size_t>(std::max(plain.decimals, 0))];
    value = plain.negative ? -magnitude : magnitude;
    return true;
}

// `text` read into `value` as std::from_chars reads it whole; false when that fails. The result is
// no std::optional: returned through memory, its parts cost a stall each time they are read.
// Plain decimals directly, any other text by the general route.
inline bool ReadInteger(std::string_view text, std::int32_t& value) {
    if (IntegerOf(ReadPlainDecimal<false>(text.data(), text.data() + text.size()), value)) return true;
    const std::optional<std::int32_t> general = GeneralInteger(text);
    if (general) value = *general;
    return general.has_value();
}

inline bool ReadNumber(std::string_view text, double& value) {
    if (NumberOf(ReadPlainDecimal<false>(text.data(), text.data() + text.size()), value)) return true;
    const std::optional<double> general = GeneralNumber(text);
    if (general) value = *general;
    return general.has_value();
}

// The set bits of a word: one instruction on the wide path, plain operations on the baseline
// (where std::popcount is a library call).
template <Instructions kSet>
[[gnu::always_inline]] inline std::size_t BitsSet(std::uint64_t word) {
    if constexpr (kSet == Instructions::Wide) return static_cast<std::size_t>(__builtin_popcountll(word));
    word -= (word >> 1) & 0x5555'5555'5555'5555ull;
    word = (word & 0x3333'3333'3333'3333ull) + ((word >> 2) & 0x3333'3333'3333'3333ull);
    word = (word + (word >> 4)) & 0x0F0F'0F0F'0F0F'0F0Full;
    return static_cast<std::size_t>((word * 0x0101'0101'0101'0101ull) >> 56);
}

// Bits from `from` on, and bits below `to`, of the word that holds them.
[[gnu::always_inline]] inline std::uint64_t FromBit(std::size_t from) { return ~std::uint64_t{0} << (from % 64); }
[[gnu::always_inline]] inline std::uint64_t BelowBit(std::size_t to) { return ~std::uint64_t{0} >> (63 - (to - 1) % 64); }

}  // namespace entry_detail

class EntryText;

struct EntryFields {
    // The most fields a reader keeps (an IPL placement needs its ID and, after an optional
    // interior number, its x and y: five at most).
    static constexpr std::size_t kMostKept = 5;
    std::size_t count = 0;  // every field of the entry, kept or not

    // Field i, for i below both count and the number kept (where it ends is found when asked:
    // numbers inside a file are read without it).
    std::string_view operator[](std::size_t i) const;
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    // Field i read as WholeInteger and WholeNumber read it; false when it is no such number.
    [[gnu::always_inline]] bool ReadInteger(std::size_t i, std::int32_t& value) const {
        if (followed && entry_detail::IntegerOf(entry_detail::ReadPlainDecimal<true>(line.data() + start[i], nullptr), value)) return true;
        return entry_detail::ReadInteger((*this)[i], value);
    }
    [[gnu::always_inline]] bool ReadNumber(std::size_t i, double& value) const {
        if (followed && entry_detail::NumberOf(entry_detail::ReadPlainDecimal<true>(line.data() + start[i], nullptr), value)) return true;
        return entry_detail::ReadNumber((*this)[i], value);
    }

    // Where the kept fields begin in the line (offsets rather than views: an entry is split some
    // 100,000 times per folder; only the kept ones are ever set or read).
    std::string_view line;
    std::array<std::size_t, kMostKept> start;
    bool followed = false;  // the text goes on after the fields: each is followed by a separator or a mark
    const EntryText* text = nullptr;
    std::size_t begin = 0;  // the line's offset in the text
};

// A text of entries with its bit maps, bit i of word i / 64 for byte i: where a field begins
// (a field byte after a non-field byte or the text's start), where one ends (the first non-field
// byte after it), and the marks (line ends and `#`). Past the text's end every byte reads as a
// blank, so a field that runs to the end ends there. One reader's maps are used again for each
// file.
class EntryText {
public:
    // The maps of `text`, on this processor's path unless told.
    void Read(std::string_view text) { Read(text, ProcessorInstructions()); }
    void Read(std::string_view text, Instructions set);

    std::string_view text() const { return text_; }

    // The line that starts at `begin`: where its fields stop (its first `#`, or its end) and its
    // end (its LF, or the text's end). Both from one search when it holds no comment.
    struct Line {
        std::size_t stop, end;
    };
    [[gnu::always_inline]] Line LineAt(std::size_t begin) const {
        const std::size_t stop = FirstOf(&Map::marks, begin, text_.size());
        std::size_t at = stop;
        while (at < text_.size() && text_[at] != '\n') [[unlikely]] at = FirstOf(&Map::marks, at + 1, text_.size());
        return {stop, at};
    }

    // The fields of a line from `begin` to where they `stop` (LineAt): the first kKeep (at most
    // kMostKept) kept, as offsets from `begin`; all counted. A constant number kept: the common
    // case, a line with at least that many, is one straight run of bit operations.
    template <Instructions kSet = Instructions::Baseline, std::size_t kKeep = EntryFields::kMostKept>
    [[gnu::always_inline]] EntryFields Split(std::size_t begin, std::size_t stop) const {
        static_assert(kKeep <= EntryFields::kMostKept);
        EntryFields fields;
        fields.line = std::string_view(text_.data() + begin, stop - begin);  // begin <= stop <= the text's size
        fields.followed = stop < text_.size();
        fields.count = CountOf<kSet>(&Map::begins, begin, stop);
        fields.text = this;
        fields.begin = begin;
        std::size_t word = begin / 64;
        std::uint64_t begins = maps_[word].begins & entry_detail::FromBit(begin);
        if (fields.count >= kKeep) [[likely]] {
#pragma GCC unroll 8
            for (std::size_t i = 0; i < kKeep; ++i) fields.start[i] = NextBegin(word, begins) - begin;
        } else {
            for (std::size_t i = 0; i < fields.count; ++i) fields.start[i] = NextBegin(word, begins) - begin;
        }
        return fields;
    }

    // Where the field that begins at `from` ends: every field ends by the text's end (the maps
    // read past it as blanks).
    std::size_t FieldEnd(std::size_t from) const { return FirstOf(&Map::ends, from, text_.size()); }

private:
    struct Map {
        std::uint64_t begins = 0, ends = 0, marks = 0;
    };

    // The map of 64 bytes.
    [[gnu::always_inline]] static Map MapOf(const char* bytes, std::uint64_t& carried) {
        const ByteClasses c0 = Classify(bytes), c1 = Classify(bytes + 16), c2 = Classify(bytes + 32), c3 = Classify(bytes + 48);
        const auto join = [](std::uint32_t b0, std::uint32_t b1, std::uint32_t b2, std::uint32_t b3) {
            return std::uint64_t{b0} | std::uint64_t{b1} << 16 | std::uint64_t{b2} << 32 | std::uint64_t{b3} << 48;
        };
        return MapFrom(join(c0.field, c1.field, c2.field, c3.field), join(c0.mark, c1.mark, c2.mark, c3.mark), carried);
    }

    // The map of 64 bytes from their field bytes and marks; `carried`: the byte before them is a
    // field byte (and, on return, their last one is).
    [[gnu::always_inline]] static Map MapFrom(std::uint64_t field, std::uint64_t marks, std::uint64_t& carried) {
        const std::uint64_t before = field << 1 | carried;
        carried = field >> 63;
        return {field & ~before, ~field & before, marks};
    }

#ifdef QUINDLE_WIDE_PATH
    // The maps of the whole 64-byte words of `text` on the wide path; the bytes mapped.
    [[QUINDLE_WIDE_TARGET]] static std::size_t MapWordsWide(std::string_view text, Map* maps, std::uint64_t& carried);
#endif

    // The next field's begin from the bits left of `word` (the words after it when none is).
    [[gnu::always_inline]] std::size_t NextBegin(std::size_t& word, std::uint64_t& begins) const {
        while (begins == 0) begins = maps_[++word].begins;
        const std::size_t at = word * 64 + static_cast<std::size_t>(std::countr_zero(begins));
        begins &= begins - 1;
        return at;
    }

    // The first bit of `map` in [from, to), or `to`.
    [[gnu::always_inline]] std::size_t FirstOf(std::uint64_t Map::*map, std::size_t from, std::size_t to) const {
        std::size_t word = from / 64;
        std::uint64_t bits = maps_[word].*map & entry_detail::FromBit(from);
        const std::size_t last = to / 64;
        while (bits == 0 && word < last) bits = maps_[++word].*map;
        return bits == 0 ? to : std::min(to, word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
    }

    // The bits of `map` in [from, to).
    template <Instructions kSet>
    [[gnu::always_inline]] std::size_t CountOf(std::uint64_t Map::*map, std::size_t from, std::size_t to) const {
        using namespace entry_detail;
        if (from >= to) return 0;
        std::size_t word = from / 64;
        const std::size_t last = (to - 1) / 64;
        std::uint64_t bits = maps_[word].*map & FromBit(from);
        std::size_t count = 0;
        for (; word < last; bits = maps_[++word].*map) count += BitsSet<kSet>(bits);
        return count + BitsSet<kSet>(bits & BelowBit(to));
    }

    std::string_view text_;
    std::vector<Map> maps_;
};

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

[[gnu::always_inline]] inline std::string_view EntryFields::operator[](std::size_t i) const {
    // A kept field lies in the line, ending by its stop: no bounds to check.
    return std::string_view(line.data() + start[i], text->FieldEnd(begin + start[i]) - begin - start[i]);
}

}  // namespace quindle
