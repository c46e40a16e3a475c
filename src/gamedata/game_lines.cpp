#include "gamedata/game_lines.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace quindle {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The float a number too large or too small for a float reads as: infinity, or zero. Told by the
// place of its first significant digit against the point, moved by the exponent.
float OutOfRange(std::string_view number) {
    std::size_t at = 0;
    const bool negative = number[at] == '-';
    if (number[at] == '-' || number[at] == '+') ++at;
    long long place = 0;  // digits before the point, from the first significant one
    bool significant = false;
    bool afterPoint = false;
    for (; at < number.size() && (IsDigit(number[at]) || number[at] == '.'); ++at) {
        if (number[at] == '.') {
            afterPoint = true;
        } else if (significant) {
            if (!afterPoint) ++place;
        } else if (number[at] != '0') {
            significant = true;
            if (!afterPoint) ++place;
        } else if (afterPoint) {
            --place;
        }
    }
    long long exponent = 0;
    if (at < number.size()) {  // the exponent
        ++at;
        const bool negativeExponent = number[at] == '-';
        if (number[at] == '-' || number[at] == '+') ++at;
        for (; at < number.size(); ++at) {
            if (exponent < 100000) exponent = exponent * 10 + (number[at] - '0');
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (!significant || place + exponent <= 0) return negative ? -0.0f : 0.0f;
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
}

}  // namespace

std::string TextOf(std::string_view line) {
    std::string text;
    text.reserve(line.size());
    for (const char c : line) {
        const game_text::ByteKind kind = game_text::KindOf(c);
        if (kind == game_text::ByteKind::End) break;
        text += kind == game_text::ByteKind::Blank ? ' ' : c;
    }
    return text;
}

bool GameFields::Integer(std::int32_t& value) {
    SkipBlanks();
    const char* at = at_;
    bool negative = false;
    if (at < end_ && (*at == '-' || *at == '+')) negative = *at++ == '-';
    const char* const digits = at;
    // One past the 32-bit range on either side stops the count: every further digit only adds.
    constexpr std::int64_t kPast = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (; at < end_ && IsDigit(*at); ++at) {
        if (magnitude <= kPast) magnitude = magnitude * 10 + (*at - '0');
    }
    if (at == digits) return false;
    if (magnitude > (negative ? kPast : kPast - 1)) {
        tooLarge_ = std::string_view(at_, static_cast<std::size_t>(at - at_));
        return false;
    }
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    at_ = at;
    return true;
}

bool GameFields::Number(std::string_view& text) {
    SkipBlanks();
    const char* at = at_;
    if (at < end_ && (*at == '-' || *at == '+')) ++at;
    std::size_t digits = 0;
    for (; at < end_ && IsDigit(*at); ++at) ++digits;
    if (at < end_ && *at == '.') {
        for (++at; at < end_ && IsDigit(*at); ++at) ++digits;
    }
    if (digits == 0) return false;
    // An exponent only where digits follow its letter (and sign), as strtod reads one.
    if (at < end_ && (*at == 'e' || *at == 'E')) {
        const char* exponent = at + 1;
        if (exponent < end_ && (*exponent == '-' || *exponent == '+')) ++exponent;
        if (exponent < end_ && IsDigit(*exponent)) {
            for (at = exponent; at < end_ && IsDigit(*at); ++at) {
            }
        }
    }
    text = std::string_view(at_, static_cast<std::size_t>(at - at_));
    at_ = at;
    return true;
}

bool GameFields::Number(float* value) {
    std::string_view text;
    if (!Number(text)) return false;
    if (value) *value = FloatOf(text);
    return true;
}

float FloatOf(std::string_view number) {
    // from_chars takes no '+'; the number's extent is already known to be its own.
    const char* first = number.front() == '+' ? number.data() + 1 : number.data();
    float value = 0;
    const std::from_chars_result read =
        std::from_chars(first, number.data() + number.size(), value, std::chars_format::general);
    return read.ec == std::errc::result_out_of_range ? OutOfRange(number) : value;
}

bool GameFields::Word(std::string_view& word) {
    SkipBlanks();
    const char* at = at_;
    while (at < end_ && game_text::KindOf(*at) == game_text::ByteKind::Other) ++at;
    if (at == at_) return false;
    word = std::string_view(at_, static_cast<std::size_t>(at - at_));
    at_ = at;
    return true;
}

}  // namespace quindle
