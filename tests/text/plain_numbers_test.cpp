// The direct routines give exactly what the general ones give, on the numbers the data files
// hold and on the inputs that are hardest to get right: halves at the last digit kept, powers
// of ten and their neighbours, long digit runs, and anything that is no plain decimal.
#include "text/plain_numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "text/text.h"

namespace quindle {
namespace {

// The general routine's answer, with nullopt standing for a rejected text, so that
// ExpectSameReading can compare refusals as well as values. Only EConvertError is turned into
// nullopt; another exception would fail the test.
std::optional<double> General(const std::string& text, char separator) {
    try {
        return StrToFloat(text, separator);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

std::optional<double> Plain(const std::string& text, char separator) {
    try {
        return ReadPlainFloat(text, separator);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

void ExpectSameReading(const std::string& text, char separator) {
    const auto expected = General(text, separator);
    const auto read = Plain(text, separator);
    // ASSERT leaves this helper at once, so both optionals hold a value when they are dereferenced
    // below.
    ASSERT_EQ(read.has_value(), expected.has_value()) << "'" << text << "'";
    if (expected) {
        // The bits are compared because == would take -0.0 for 0.0, which "-0" must not become,
        // and a near match would hide an error in the last bit.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(*expected)) << "'" << text << "'";
    }
}

TEST(ReadPlainFloat, ReadsWhatStrToFloatReads) {
    for (const char* text : {"0",
                             "-0",
                             "+0",
                             "36",
                             "-1312",
                             "0.5",
                             ".5",
                             "5.",
                             "-.25",
                             "007.50",
                             "",
                             "-",
                             "+",
                             ".",
                             "1.2.3",
                             " 1",
                             "1 ",
                             "1e3",
                             "1,5",
                             "--1",
                             "abc",
                             "123456789012345",
                             "1234567890123456",
                             "0.1234567890123456789012",
                             "0.00000000000000000000001",
                             "9007199254740993",
                             "999999999999999.9",
                             "0.000000000000000000000000000001"}) {
        ExpectSameReading(text, '.');
        ExpectSameReading(text, ',');
        // With ' ' or '-' as the separator, texts such as " 1" and "--1" could be read in two
        // ways; both routines must settle on the same one.
        ExpectSameReading(text, ' ');
        ExpectSameReading(text, '-');
    }
    // The seed is fixed, so a failing text turns up again on the next run.
    std::mt19937 random(2024);
    const auto digits = [&](int count) {
        std::string text;
        for (int d = 0; d < count; ++d) text.push_back(static_cast<char>('0' + random() % 10));
        return text;
    };
    // Up to 11 digits, then perhaps a point and up to 13 more. Either run may be empty, so "", "-"
    // and "." come up too. One text in about fifty gets an exponent from -20 to 19.
    for (int round = 0; round < 200000; ++round) {
        std::string text = random() % 3 == 0 ? "-" : "";
        text += digits(static_cast<int>(random() % 12));
        if (random() % 2) text += "." + digits(static_cast<int>(random() % 14));
        if (random() % 50 == 0) text += "e" + std::to_string(static_cast<int>(random() % 40) - 20);
        ExpectSameReading(text, '.');
    }
}

// `precision` significant digits: as many decimals as leave that many in all.
void ExpectSameText(double value, int precision, char separator = '.') {
    // The digits before the separator: 1234.56789 has a logarithm of about 3.09, so k is 4 and 7 -
    // 4 = 3 decimals are asked for. An exact power of ten gets one digit more: 1.0 gives k = 0 and
    // 7 decimals. The value must be finite and not 0, whose logarithm has no int form.
    const int k = static_cast<int>(std::ceil(std::log10(std::fabs(value))));
    const std::string expected = FloatToStrF(value, FloatFormat::Fixed, precision, precision - k, separator);
    FixedText buffer;
    ASSERT_EQ(std::string(WriteSignificant(buffer, value, precision, separator)), expected)
        << std::hexfloat << value << std::defaultfloat << " (" << value << ") precision " << precision;
}

// The coordinates' form: 7 significant digits.
void ExpectSameCoordinate(double value) { ExpectSameText(value, 7); }

TEST(WriteSignificant, WritesWhatFloatToStrFWrites) {
    for (const double value : {1.0, -1.0, 18.0, 36.0, 0.5, 9.99999999, 1234.56789, -0.000123456789, 999999.95,
                               9999999.0, 1e7, 123456789.0, 0.05, 0.00049, 1e-20, 1e300, 1e-310,
                               std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()}) {
        // The range runs past what a double can use at both ends, and k stretches it further: the
        // largest double has k = 309, so precision 7 asks for -302 decimals.
        for (int precision = -2; precision <= 20; ++precision) ExpectSameText(value, precision);
        ExpectSameText(value, 7, ',');
    }
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 100000; ++round) {
        // A value spread over many magnitudes, one with few digits, and one a hair from a half.
        const double spread = (random() % 2 ? -1 : 1) * std::pow(10.0, unit(random) * 24 - 12);
        ExpectSameCoordinate(spread);
        // The cast to a signed type comes before the subtraction; in the generator's unsigned
        // type, a remainder below 1000000 would wrap round.
        const double few = static_cast<double>(static_cast<std::int64_t>(random() % 2000000) - 1000000) /
                           std::pow(10.0, static_cast<double>(random() % 8));
        // One numerator in two million is 0, which ExpectSameText cannot take.
        if (few != 0) {
            ExpectSameCoordinate(few);
            ExpectSameText(few, 7, ',');
        }
        // A seven-digit whole part puts the .5 on the first digit dropped: 1234567.5 must round
        // up, while the double just below it must round down.
        const double half =
            (static_cast<double>(random() % 10000000) + 0.5) / std::pow(10.0, static_cast<double>(random() % 12));
        ExpectSameCoordinate(half);
        ExpectSameCoordinate(std::nextafter(half, 0.0));
        ExpectSameCoordinate(std::nextafter(half, 1e300));
        ExpectSameText(spread, static_cast<int>(random() % 12));
    }
    // Powers of ten and their neighbours decide the count of integer digits.
    for (int power = -15; power <= 15; ++power) {
        // The walk starts four doubles below the power and takes eight values, ending three above
        // it. So close to a power, log10 itself may round to the whole number, and the digit count
        // must still agree.
        double value = std::pow(10.0, power);
        for (int step = 0; step < 4; ++step) value = std::nextafter(value, 0.0);
        for (int step = 0; step < 8; ++step, value = std::nextafter(value, 1e300)) {
            ExpectSameCoordinate(value);
            ExpectSameCoordinate(-value);
        }
    }
    // 0 and values that are not finite: `precision` decimals.
    FixedText buffer;
    // These go straight to WriteSignificant, since the logarithm in ExpectSameText has no finite
    // value for them.
    EXPECT_EQ(WriteSignificant(buffer, 0.0, 7, '.'), "0.0000000");
    EXPECT_EQ(WriteSignificant(buffer, std::numeric_limits<double>::infinity(), 7, '.'), "INF");
}

}  // namespace
}  // namespace quindle
