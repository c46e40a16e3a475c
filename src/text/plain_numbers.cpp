#include "text/plain_numbers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "text/text.h"

namespace quindle {

namespace {

// Powers of ten that are exact doubles.
constexpr std::array<double, 23> kExactPowers{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Up to 15 digits the integer is exact, and so is the one division by a power of ten.
constexpr int kMostPlainDigits = 15;
// Decimals and significant digits the general routines work with.
constexpr int kSourceDigits = 18;
constexpr int kMostDirectPrecision = 9;
// How near a rounding boundary or a power of ten a scaled value may come before the decision is
// left to the general routine. A scaled value below 1e9 is off by less than 3e-7 after its one
// rounded multiplication, and the general routine's 18-digit form by far less.
constexpr double kMargin = 1e-6;

// |value| x 10^power with a single rounding, or false when 10^|power| is no exact double.
bool ScaleByPowerOfTen(double value, int power, double& scaled) {
    if (power > 22 || power < -22) return false;
    scaled = power >= 0 ? value * kExactPowers[static_cast<std::size_t>(power)]
                        : value / kExactPowers[static_cast<std::size_t>(-power)];
    return true;
}

// The decimal exponent E of `magnitude` (10^(E-1) <= magnitude < 10^E) together with the
// magnitude scaled to `precision` integer digits; false when it lies too near a power of ten to
// tell (an exact power of ten is told, and `exactPower` set).
bool DecimalExponent(double magnitude, int precision, int& exponent, double& scaled, bool& exactPower) {
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int binary = static_cast<int>((bits >> 52) & 0x7FF) - 1023;  // magnitude in [2^binary, 2^(binary+1))
    if (binary == -1023) return false;                                 // too small to matter here
    exponent = ((binary * 1233) >> 12) + 1;  // floor(binary x log10 2) + 1, perhaps one off: see below
    const double low = kExactPowers[static_cast<std::size_t>(precision - 1)];
    const double high = kExactPowers[static_cast<std::size_t>(precision)];
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!ScaleByPowerOfTen(magnitude, precision - exponent, scaled)) return false;
        if (scaled < low) {
            --exponent;
        } else if (scaled >= high) {
            ++exponent;
        } else {
            exactPower =
                exponent >= 1 && exponent <= 23 && magnitude == kExactPowers[static_cast<std::size_t>(exponent - 1)];
            return exactPower || (scaled >= low * (1 + kMargin) && scaled <= high * (1 - kMargin));
        }
    }
    return false;
}

// "00" to "99".
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int n = 0; n < 100; ++n) {
        pairs[static_cast<std::size_t>(2 * n)] = static_cast<char>('0' + n / 10);
        pairs[static_cast<std::size_t>(2 * n + 1)] = static_cast<char>('0' + n % 10);
    }
    return pairs;
}();

// The seven decimal digits of `kept` (below 10^7), leading zeros included, as the bytes of one
// little-endian word, the eighth byte 0. Built in a register and stored at once: digits stored a
// byte or two at a time and then loaded as one word stall the processor on every coordinate.
std::uint64_t SevenDigits(std::uint32_t kept) {
    const auto pair = [](std::uint32_t n) {
        std::uint16_t digits;
        std::memcpy(&digits, &kDigitPairs[2 * n], 2);
        return std::uint64_t{digits};
    };
    const std::uint32_t high = kept / 10000;
    const std::uint32_t low = kept % 10000;
    return std::uint64_t{'0' + high / 100} | pair(high % 100) << 8 | pair(low / 100) << 24 | pair(low % 100) << 40;
}

// The decimal digits of `kept`, `count` of them, leading zeros included, two at a time.
void WriteDigits(std::uint32_t kept, int count, char* digits) {
    int d = count;
    for (; d >= 2; d -= 2, kept /= 100) std::memcpy(digits + d - 2, &kDigitPairs[2 * (kept % 100)], 2);
    if (d == 1) digits[0] = static_cast<char>('0' + kept % 10);
}

// The general routine's form with `precision - k` decimals, for every value the direct way leaves
// to it. Kept out of line: the direct way, taken for nearly every coordinate, then needs none of
// the registers and the stack a string takes.
[[gnu::noinline]] std::size_t WriteGeneral(char* start, double value, int precision, int k, char decimalSeparator) {
    const std::string text = FloatToStrF(value, FloatFormat::Fixed, precision, precision - k, decimalSeparator);
    const std::size_t length = std::min(text.size(), sizeof(FixedText));
    std::memcpy(start, text.data(), length);
    return length;
}

[[gnu::noinline]] int Log10Exponent(double magnitude) { return static_cast<int>(std::ceil(std::log10(magnitude))); }

}  // namespace

double ReadPlainFloat(std::string_view text, char decimalSeparator) {
    // A blank separator would meet the blanks the general routine skips.
    if (decimalSeparator == ' ') return StrToFloat(text, decimalSeparator);
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    std::uint64_t mantissa = 0;
    int digits = 0;
    const char* separator = nullptr;
    for (; p != end; ++p) {
        const auto digit = static_cast<unsigned>(*p - '0');
        if (digit <= 9) {
            mantissa = mantissa * 10 + digit;
            ++digits;
        } else if (*p == decimalSeparator && !separator) {
            separator = p;
        } else {
            return StrToFloat(text, decimalSeparator);  // an exponent, blanks, or no number at all
        }
    }
    if (digits == 0 || digits > kMostPlainDigits) return StrToFloat(text, decimalSeparator);
    const auto decimals = separator ? static_cast<std::size_t>(end - separator - 1) : 0;
    // An integer needs no division (the game's coordinates are integers; a division is the
    // slowest step of the reading).
    const double value =
        decimals == 0 ? static_cast<double>(mantissa) : static_cast<double>(mantissa) / kExactPowers[decimals];
    return negative ? -value : value;
}

std::size_t WriteSignificantAt(char* start, double value, int precision, char decimalSeparator) {
    const double magnitude = std::fabs(value);
    const auto general = [&](int k) { return WriteGeneral(start, value, precision, k, decimalSeparator); };
    const auto log10Exponent = [&] { return Log10Exponent(magnitude); };
    if (!std::isfinite(value) || magnitude == 0) return general(0);
    // Rounded to `rounding` digits at most, as FloatToStrF clamps the precision.
    const int rounding = std::clamp(precision, 1, kSourceDigits);
    if (rounding > kMostDirectPrecision) return general(log10Exponent());

    int exponent = 0;
    double scaled = 0;
    bool exactPower = false;
    if (!DecimalExponent(magnitude, rounding, exponent, scaled, exactPower)) return general(log10Exponent());
    // Away from a power of ten log10 cannot round across an integer: k is the exponent itself.
    const int k = exactPower ? log10Exponent() : exponent;
    const int digits = std::clamp(precision - k, 0, kSourceDigits);
    // As many significant digits as the precision and the decimals allow.
    const int keep = std::min(rounding, exponent + digits);
    if (keep < 1) return general(k);
    if (keep < rounding && !ScaleByPowerOfTen(magnitude, keep - exponent, scaled)) return general(k);
    // Half away from zero; a value this near the half is left to the general routine. The
    // scaled value is positive and below 10^9: truncation is its floor.
    const double whole = static_cast<double>(static_cast<std::uint32_t>(scaled));
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < kMargin) return general(k);
    auto kept = static_cast<std::uint32_t>(whole) + (fraction > 0.5 ? 1u : 0u);
    if (kept == static_cast<std::uint32_t>(kExactPowers[static_cast<std::size_t>(keep)])) {
        kept /= 10;  // 9.99 -> 10.0: one integer digit more
        ++exponent;
    }
    // More integer digits than the precision holds: the scientific form.
    if (exponent > rounding) return general(k);

    // The value is 0.d1 d2 ... d(keep) x 10^exponent; digits outside them are zeros.
    char* out = start;
    if (std::signbit(value)) *out++ = '-';
    const bool usualForm = exponent >= 1 && digits > 0 && exponent + digits == keep;
    if (usualForm && keep == 7 && std::endian::native == std::endian::little) {
        // The coordinates' form, seven digits and the separator, is exactly one word: the integer
        // digits stay in the low bytes, the others move up one byte to make room for the separator.
        const std::uint64_t word = SevenDigits(kept);
        const int low = 8 * exponent;  // exponent <= 6, as at least one digit follows the separator
        const std::uint64_t text = (word & ((std::uint64_t{1} << low) - 1)) |
                                   std::uint64_t{static_cast<unsigned char>(decimalSeparator)} << low |
                                   (word >> low) << (low + 8);
        std::memcpy(out, &text, 8);
        return static_cast<std::size_t>(out + 8 - start);
    }
    char significant[16]{};
    WriteDigits(kept, keep, significant);
    if (usualForm) {
        // The usual form: the kept digits with the separator after the integer ones. Both
        // copies are of a fixed size, the second one reaching past the digits into room to spare.
        std::memcpy(out, significant, 8);
        out[exponent] = decimalSeparator;
        std::memcpy(out + exponent + 1, significant + exponent, 8);
        out += keep + 1;
    } else {
        const auto digitAt = [&](int index) { return index >= 0 && index < keep ? significant[index] : '0'; };
        if (exponent <= 0) *out++ = '0';
        for (int d = 0; d < exponent; ++d) *out++ = digitAt(d);
        if (digits > 0) *out++ = decimalSeparator;
        for (int d = 0; d < digits; ++d) *out++ = digitAt(exponent + d);
    }
    return static_cast<std::size_t>(out - start);
}

std::string_view WriteSignificant(FixedText& buffer, double value, int precision, char decimalSeparator) {
    return {buffer.data(), WriteSignificantAt(buffer.data(), value, precision, decimalSeparator)};
}

}  // namespace quindle
