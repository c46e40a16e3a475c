#include "text/plain_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "text/text.h"

namespace quindle {

namespace {

// Powers of ten that are exact doubles.
constexpr std::array<double, 23> kExactPowers{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Up to 15 significant digits the integer is exact, and so is the one division below.
constexpr int kMostPlainDigits = 15;
// Decimals and significant digits the general routines work with.
constexpr int kSourceDigits = 18;
constexpr int kMostDirectPrecision = 9;
// How near a rounding boundary or a power of ten a scaled value may come before the decision is
// left to the general routine. A scaled value below 1e9 is off by less than 3e-7 after its one
// rounded multiplication, and the general routine's 18-digit form by far less.
constexpr double kMargin = 1e-6;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// |value| x 10^power with a single rounding, or false when 10^|power| is no exact double.
bool ScaleByPowerOfTen(double value, int power, double& scaled) {
    if (power > 22 || power < -22) return false;
    scaled = power >= 0 ? value * kExactPowers[static_cast<std::size_t>(power)]
                        : value / kExactPowers[static_cast<std::size_t>(-power)];
    return true;
}

// The decimal exponent E of `magnitude` (10^(E-1) <= magnitude < 10^E) together with the
// magnitude scaled to `precision` integer digits; false when it lies too near a power of ten.
bool DecimalExponent(double magnitude, int precision, int& exponent, double& scaled) {
    int binary = 0;
    std::frexp(magnitude, &binary);  // magnitude = m x 2^binary, m in [0.5, 1)
    exponent = static_cast<int>(std::floor((binary - 1) * 0.30102999566398120)) + 1;
    const double low = kExactPowers[static_cast<std::size_t>(precision - 1)];
    const double high = kExactPowers[static_cast<std::size_t>(precision)];
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!ScaleByPowerOfTen(magnitude, precision - exponent, scaled)) return false;
        if (scaled < low) {
            --exponent;
        } else if (scaled >= high) {
            ++exponent;
        } else {
            return scaled >= low * (1 + kMargin) && scaled <= high * (1 - kMargin);
        }
    }
    return false;
}

std::string_view Copy(FixedText& buffer, const std::string& text) {
    const std::size_t length = std::min(text.size(), buffer.size());
    std::memcpy(buffer.data(), text.data(), length);
    return {buffer.data(), length};
}

}  // namespace

double ReadPlainFloat(std::string_view text, char decimalSeparator) {
    // A blank separator would meet the blanks the general routine skips.
    if (decimalSeparator == ' ') return StrToFloat(text, decimalSeparator);
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
    std::uint64_t mantissa = 0;
    int significant = 0;
    int decimals = 0;
    bool anyDigit = false;
    bool afterSeparator = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            anyDigit = true;
            if (mantissa != 0 || c != '0') ++significant;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            decimals += afterSeparator ? 1 : 0;
            if (significant > kMostPlainDigits || decimals > 22) return StrToFloat(text, decimalSeparator);
        } else if (c == decimalSeparator && !afterSeparator) {
            afterSeparator = true;
        } else {
            return StrToFloat(text, decimalSeparator);  // an exponent, blanks, or no number at all
        }
    }
    if (!anyDigit) return StrToFloat(text, decimalSeparator);
    const double value = static_cast<double>(mantissa) / kExactPowers[static_cast<std::size_t>(decimals)];
    return negative ? -value : value;
}

std::string_view WriteFixed(FixedText& buffer, double value, int precision, int digits, char decimalSeparator) {
    const auto general = [&] {
        return Copy(buffer, FloatToStrF(value, FloatFormat::Fixed, precision, digits, decimalSeparator));
    };
    precision = std::clamp(precision, 1, kSourceDigits);
    digits = std::clamp(digits, 0, kSourceDigits);
    const double magnitude = std::fabs(value);
    if (!std::isfinite(value) || magnitude == 0 || precision > kMostDirectPrecision) return general();

    int exponent = 0;
    double scaled = 0;
    if (!DecimalExponent(magnitude, precision, exponent, scaled)) return general();
    // As many significant digits as the precision and the decimals allow.
    const int keep = std::min(precision, exponent + digits);
    if (keep < 1) return general();
    if (keep < precision && !ScaleByPowerOfTen(magnitude, keep - exponent, scaled)) return general();
    // Half away from zero; a value this near the half is left to the general routine.
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < kMargin) return general();
    auto kept = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    if (kept == static_cast<std::uint64_t>(kExactPowers[static_cast<std::size_t>(keep)])) {
        kept /= 10;  // 9.99 -> 10.0: one integer digit more
        ++exponent;
    }
    // More integer digits than the precision holds: the scientific form.
    if (exponent > precision) return general();

    char significant[kMostDirectPrecision];
    for (int d = keep - 1; d >= 0; --d, kept /= 10) significant[d] = static_cast<char>('0' + kept % 10);
    const auto digitAt = [&](int index) { return index >= 0 && index < keep ? significant[index] : '0'; };

    char* out = buffer.data();
    if (std::signbit(value)) *out++ = '-';
    if (exponent <= 0) *out++ = '0';
    for (int d = 0; d < exponent; ++d) *out++ = digitAt(d);
    if (digits > 0) {
        *out++ = decimalSeparator;
        for (int d = 0; d < digits; ++d) *out++ = digitAt(exponent + d);
    }
    return {buffer.data(), static_cast<std::size_t>(out - buffer.data())};
}

}  // namespace quindle
