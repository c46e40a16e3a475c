#include "core/entry_fields.h"

#include <charconv>
#include <cmath>
#include <system_error>

#ifdef QUINDLE_WIDE_PATH
#include <immintrin.h>
#endif

namespace quindle {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r'; }

template <typename Number>
std::optional<Number> FromChars(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

ByteClasses ClassifyOneByOne(const char* bytes) {
    ByteClasses classes;
    for (std::size_t i = 0; i < entry_detail::kBlock; ++i) {
        if (bytes[i] == '#' || bytes[i] == '\n') {
            classes.mark |= 1u << i;
        } else if (!IsSeparator(bytes[i])) {
            classes.field |= 1u << i;
        }
    }
    return classes;
}

Instructions ProcessorInstructions() {
#ifdef QUINDLE_WIDE_PATH
    static const Instructions set = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
                                            __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2")
                                        ? Instructions::Wide
                                        : Instructions::Baseline;
    return set;
#else
    return Instructions::Baseline;
#endif
}

void EntryText::Read(std::string_view text, Instructions set) {
    text_ = text;
    maps_.resize(text.size() / 64 + 1);
    std::uint64_t carried = 0;  // the last byte of the word before is a field byte
    std::size_t at = 0;
#ifdef QUINDLE_WIDE_PATH
    if (set == Instructions::Wide) at = MapWordsWide(text, maps_.data(), carried);
#else
    (void)set;
#endif
    for (; at + 64 <= text.size(); at += 64) maps_[at / 64] = MapOf(text.data() + at, carried);
    char tail[64];
    std::memset(tail, ' ', sizeof tail);
    if (at < text.size()) std::memcpy(tail, text.data() + at, text.size() - at);  // an empty file may have no bytes at all
    maps_[at / 64] = MapOf(tail, carried);
}

#ifdef QUINDLE_WIDE_PATH
namespace {

// The field bytes and marks of 32 bytes, as Classify tells them of 16. The six bytes that are
// no field byte (space, comma, tab, CR, LF, `#`) differ in their low four bits: a byte is one of
// them when it equals the entry of the table below for its low four bits (a byte from 0x80 on
// looks up 0; the other entries, 0x80, equal no byte that looks them up).
[[QUINDLE_WIDE_TARGET, gnu::always_inline]] inline void ClassifyWide(const char* bytes, std::uint64_t& field, std::uint64_t& mark) {
    constexpr char kNone = '\x80';
    const __m256i kNoFieldByLowBits = _mm256_setr_epi8(' ', kNone, kNone, '#', kNone, kNone, kNone, kNone, kNone, '\t', '\n', kNone, ',', '\r', kNone, kNone,
                                                       ' ', kNone, kNone, '#', kNone, kNone, kNone, kNone, kNone, '\t', '\n', kNone, ',', '\r', kNone, kNone);
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i other = _mm256_cmpeq_epi8(block, _mm256_shuffle_epi8(kNoFieldByLowBits, block));
    const __m256i marks = _mm256_or_si256(_mm256_cmpeq_epi8(block, _mm256_set1_epi8('\n')), _mm256_cmpeq_epi8(block, _mm256_set1_epi8('#')));
    field = ~static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(other))) & 0xFFFF'FFFFull;
    mark = static_cast<std::uint32_t>(_mm256_movemask_epi8(marks));
}

}  // namespace

std::size_t EntryText::MapWordsWide(std::string_view text, Map* maps, std::uint64_t& carried) {
    std::size_t at = 0;
    for (; at + 64 <= text.size(); at += 64) {
        std::uint64_t field0 = 0, mark0 = 0, field1 = 0, mark1 = 0;
        ClassifyWide(text.data() + at, field0, mark0);
        ClassifyWide(text.data() + at + 32, field1, mark1);
        maps[at / 64] = MapFrom(field0 | field1 << 32, mark0 | mark1 << 32, carried);
    }
    return at;
}
#endif

std::optional<std::int32_t> GeneralInteger(std::string_view text) { return FromChars<std::int32_t>(text); }

std::optional<double> GeneralNumber(std::string_view text) {
    const std::optional<double> value = FromChars<double>(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace quindle
