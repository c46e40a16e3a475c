#include "text/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <utility>

namespace quindle {

namespace {

// A rounded decimal form of |value|: value = 0.d1d2d3... x 10^exponent.
// `digits` holds no trailing zeros; an empty `digits` means the rounded value is zero.
struct Decimal {
    bool negative = false;
    int exponent = 0;
    std::string digits;
};

// Significant digits taken from the binary value before any decimal rounding. Eighteen
// digits are more than a double carries, so the decimal rounding below works on the
// value as stored (1.005 is really 1.00499999..., and rounds to 1.00).
constexpr int kSourceDigits = 18;
// Decimal limit for roundings bounded by the precision alone.
constexpr int kNoDecimalLimit = 100'000;

// Rounds |value| half away from zero to at most `precision` significant digits and at
// most `decimals` digits after the decimal point. `value` must be finite.
Decimal ToDecimal(double value, int precision, int decimals) {
    Decimal result;
    result.negative = std::signbit(value);
    if (value == 0.0) {
        result.negative = false;
        return result;
    }

    // to_chars, unlike printf, ignores the C locale, which the GUI toolkit sets.
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                         std::chars_format::scientific, kSourceDigits - 1);
    (void)ec;  // The buffer holds any double in this form.
    std::string digits;
    const char* p = buffer.data();
    for (; p != end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    }
    // from_chars takes a '-' but not the '+' that to_chars writes.
    const char* exponentText = p + 1;
    if (exponentText != end && *exponentText == '+') ++exponentText;
    int exponent10 = 0;
    std::from_chars(exponentText, end, exponent10);
    int exponent = exponent10 + 1;

    const std::int64_t keep =
        std::min<std::int64_t>(std::clamp(precision, 1, kSourceDigits), std::int64_t{exponent} + decimals);
    if (keep < 0) {
        result.negative = false;
        return result;
    }
    const auto kept = static_cast<std::size_t>(keep);
    if (kept < digits.size()) {
        const bool roundUp = digits[kept] >= '5';
        digits.resize(kept);
        if (roundUp) {
            std::size_t i = kept;
            while (i > 0 && digits[i - 1] == '9') {
                digits[i - 1] = '0';
                --i;
            }
            if (i == 0) {
                // Carry out of the leading digit (9.99 -> 10.0, or 0.5 kept at zero digits).
                digits.insert(digits.begin(), '1');
                ++exponent;
            } else {
                ++digits[i - 1];
            }
        }
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) {
        // Nothing left after rounding: no "-0" anywhere.
        result.negative = false;
        return result;
    }
    result.exponent = exponent;
    result.digits = std::move(digits);
    return result;
}

// Digit at 0-based position `index` of the mantissa, '0' outside the stored digits.
char DigitAt(const Decimal& d, int index) {
    if (index < 0 || index >= static_cast<int>(d.digits.size())) return '0';
    return d.digits[static_cast<std::size_t>(index)];
}

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

std::string PaddedExponent(int exponent, int minDigits) {
    std::string text = std::to_string(std::abs(exponent));
    if (static_cast<int>(text.size()) < minDigits) {
        text.insert(0, static_cast<std::size_t>(minDigits) - text.size(), '0');
    }
    return text;
}

// d1[.d2d3...]E[sign]exponent; `mantissaDigits` pads the mantissa with zeros when longer
// than the stored digits, `alwaysSign` writes '+' for non-negative exponents.
std::string Scientific(const Decimal& d, std::size_t mantissaDigits, bool alwaysSign, int exponentDigits, char sep) {
    std::string text;
    if (d.negative) text.push_back('-');
    text.push_back(DigitAt(d, 0));
    if (mantissaDigits > 1) {
        text.push_back(sep);
        for (std::size_t i = 1; i < mantissaDigits; ++i) {
            text.push_back(DigitAt(d, static_cast<int>(i)));
        }
    }
    const int shown = d.digits.empty() ? 0 : d.exponent - 1;
    text.push_back('E');
    if (shown < 0) {
        text.push_back('-');
    } else if (alwaysSign) {
        text.push_back('+');
    }
    text += PaddedExponent(shown, exponentDigits);
    return text;
}

[[noreturn]] void ThrowNotFloat(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::int32_t StrToInt(std::string_view text) {
    const auto fail = [&]() -> std::int32_t {
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    };
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return fail();
    // The magnitude is summed in 64 bits, so -2147483648 passes the same range check.
    constexpr std::int64_t kLimitPositive = std::numeric_limits<std::int32_t>::max();
    const std::int64_t limit = negative ? kLimitPositive + 1 : kLimitPositive;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) return fail();
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit) return fail();
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

double StrToFloat(std::string_view text, char decimalSeparator) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;

    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t intStart = i;
    while (i < n && IsDigit(text[i])) ++i;
    const std::string_view intDigits = text.substr(intStart, i - intStart);
    std::string_view fracDigits;
    if (i < n && text[i] == decimalSeparator) {
        const std::size_t fracStart = ++i;
        while (i < n && IsDigit(text[i])) ++i;
        fracDigits = text.substr(fracStart, i - fracStart);
    }
    if (intDigits.empty() && fracDigits.empty()) ThrowNotFloat(text);

    // The exponent saturates far beyond any double so that absurdly long ones cannot
    // overflow here; the conversion below still sees them as out of range.
    constexpr std::int64_t kExponentCap = 1'000'000'000;
    std::int64_t exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool exponentNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        if (i == n || !IsDigit(text[i])) ThrowNotFloat(text);
        for (; i < n && IsDigit(text[i]); ++i) {
            exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentCap);
        }
        if (exponentNegative) exponent = -exponent;
    }
    while (i < n && text[i] == ' ') ++i;
    if (i != n) ThrowNotFloat(text);

    // Rebuild the number with '.' for from_chars, which is exact and locale-independent.
    std::string normal;
    normal.reserve(intDigits.size() + fracDigits.size() + 16);
    if (negative) normal.push_back('-');
    normal += intDigits.empty() ? std::string_view("0") : intDigits;
    normal.push_back('.');
    normal += fracDigits.empty() ? std::string_view("0") : fracDigits;
    normal.push_back('e');
    normal += std::to_string(exponent);

    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Either too large (an error) or too small (it reads as zero). The decimal
        // exponent of the first non-zero digit tells which.
        std::string mantissa(intDigits);
        mantissa += fracDigits;
        const auto first = mantissa.find_first_not_of('0');
        const std::int64_t leading = static_cast<std::int64_t>(intDigits.size()) - static_cast<std::int64_t>(first) - 1;
        if (first != std::string::npos && leading + exponent >= 0) ThrowNotFloat(text);
        return negative ? -0.0 : 0.0;
    }
    if (ec != std::errc{} || ptr != normal.data() + normal.size() || std::isinf(value)) {
        ThrowNotFloat(text);
    }
    return value;
}

std::string FormatFloat(std::string_view format, double value, char decimalSeparator) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (format.empty() || std::fabs(value) >= 1e18) {
        return FloatToStrF(value, FloatFormat::General, 15, 0, decimalSeparator);
    }

    // Placeholders: '0' always shows a digit, '#' only a significant one. Integer digits
    // of the value always show; the leftmost integer '0' sets how many are forced, the
    // rightmost fraction '0' how many decimals are forced.
    int integerPlaces = 0;
    int fractionPlaces = 0;
    int forcedInteger = 0;
    int forcedFraction = 0;
    bool afterPoint = false;
    for (const char c : format) {
        if (c == '.') {
            if (afterPoint) throw std::invalid_argument("FormatFloat: more than one '.'");
            afterPoint = true;
        } else if (c == '0' || c == '#') {
            if (afterPoint) {
                ++fractionPlaces;
                if (c == '0') forcedFraction = fractionPlaces;
            } else {
                ++integerPlaces;
                if (c == '0' && forcedInteger == 0) forcedInteger = integerPlaces;
            }
        } else {
            throw std::invalid_argument("FormatFloat: only '#', '0' and '.' are supported");
        }
    }
    if (forcedInteger > 0) forcedInteger = integerPlaces - forcedInteger + 1;
    fractionPlaces = std::min(fractionPlaces, kSourceDigits);
    forcedFraction = std::min(forcedFraction, fractionPlaces);

    const Decimal d = ToDecimal(value, kSourceDigits, fractionPlaces);

    std::string integerPart;
    for (int i = 0; i < d.exponent; ++i) integerPart.push_back(DigitAt(d, i));
    if (static_cast<int>(integerPart.size()) < forcedInteger) {
        integerPart.insert(0, static_cast<std::size_t>(forcedInteger) - integerPart.size(), '0');
    }
    std::string fractionPart;
    for (int i = 0; i < fractionPlaces; ++i) {
        fractionPart.push_back(DigitAt(d, d.exponent + i));
    }
    while (static_cast<int>(fractionPart.size()) > forcedFraction && fractionPart.back() == '0') {
        fractionPart.pop_back();
    }

    // With no forced digit at all, zero has nothing to show: ".##" formats 0 as "".
    std::string text;
    if (d.negative) text.push_back('-');
    text += integerPart;
    if (!fractionPart.empty()) {
        text.push_back(decimalSeparator);
        text += fractionPart;
    }
    return text;
}

std::string FloatToStrF(double value, FloatFormat format, int precision, int digits, char decimalSeparator) {
    if (!std::isfinite(value)) return NonFinite(value);
    precision = std::clamp(precision, 1, kSourceDigits);

    if (format == FloatFormat::General) {
        const Decimal d = ToDecimal(value, precision, kNoDecimalLimit);
        if (d.digits.empty()) return "0";
        if (d.exponent > precision || d.exponent < -3) {
            return Scientific(d, d.digits.size(), false, std::clamp(digits, 0, 4), decimalSeparator);
        }
        std::string text;
        if (d.negative) text.push_back('-');
        if (d.exponent <= 0) {
            text.push_back('0');
            text.push_back(decimalSeparator);
            text.append(static_cast<std::size_t>(-d.exponent), '0');
            text += d.digits;
            return text;
        }
        for (int i = 0; i < d.exponent; ++i) text.push_back(DigitAt(d, i));
        if (static_cast<int>(d.digits.size()) > d.exponent) {
            text.push_back(decimalSeparator);
            text.append(d.digits, static_cast<std::size_t>(d.exponent));
        }
        return text;
    }

    digits = std::clamp(digits, 0, kSourceDigits);
    const Decimal d = ToDecimal(value, precision, digits);
    if (d.exponent > precision) {
        // More integer digits than the precision holds: the scientific form, with
        // `digits` as the least number of exponent digits. `d` was rounded to
        // `precision` digits here, since the decimals lie beyond them.
        return Scientific(d, static_cast<std::size_t>(precision), true, std::clamp(digits, 0, 4), decimalSeparator);
    }
    std::string text;
    if (d.negative) text.push_back('-');
    if (d.exponent <= 0) {
        text.push_back('0');
    } else {
        for (int i = 0; i < d.exponent; ++i) text.push_back(DigitAt(d, i));
    }
    if (digits > 0) {
        text.push_back(decimalSeparator);
        for (int i = 0; i < digits; ++i) text.push_back(DigitAt(d, d.exponent + i));
    }
    return text;
}

}  // namespace quindle
