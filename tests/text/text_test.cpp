/*
 * Pins down how numbers are read from text and written back: StrToInt and StrToFloat on the way
 * in, FormatFloat and FloatToStrF on the way out. Most tests walk a table of inputs and expected
 * results, with a trace that names the failing row, and separate tables list what must be refused.
 * The decimal separator is an argument of each floating point call, so both '.' and ',' are tried.
 * Two round-trip tests join the halves by writing a value, reading it back and bounding the loss.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace quindle {
namespace {

// NaN is unequal even to itself, so it serves only as an input here; what is compared is the text
// it gives.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------- StrToInt

TEST(StrToInt, AcceptsDecimalIntegers) {
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    // Blanks and tabs may come before the number, and one sign of either kind is allowed. Both
    // ends of the 32-bit range are included because the lowest value has no positive counterpart:
    // code that builds the magnitude in 32 bits and then negates it would overflow there.
    constexpr Case cases[] = {
        {"0", 0},
        {"3885", 3885},
        {"007", 7},
        {"+15", 15},
        {"-7", -7},
        {"   42", 42},
        {"\t \t-42", -42},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"-0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(c.text), c.expected);
    }
}

TEST(StrToInt, RejectsEverythingElse) {
    // Leading blanks are accepted but a trailing one is not, so "42 " fails, unlike in StrToFloat.
    // 2147483648 and -2147483649 are the first values outside the range on each side; they must
    // throw, not wrap.
    constexpr const char* cases[] = {
        "",    " ",   "+",   "-",   "--1",  "+-1", "2147483648", "-2147483649", "99999999999999999999999",
        "42 ", "4 2", "1.5", "1e3", "0x10", "$10", "abc",        "12a",         "- 1",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(StrToInt(text), EConvertError);
    }
}

TEST(StrToInt, MessageQuotesTheText) {
    // EXPECT_THROW would not show the message, hence the explicit catch. FAIL keeps the test from
    // passing when nothing is thrown.
    try {
        StrToInt("abc");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

// ---------------------------------------------------------------- StrToFloat

TEST(StrToFloat, AcceptsTheNumberSyntax) {
    struct Case {
        const char* text;
        char sep;
        double expected;
    };
    // Spaces are allowed on both sides, and digits may be missing on one side of the separator but
    // not on both. A number too small for a double gives 0, whereas one too large is an error, as
    // the table of rejected texts shows.
    const Case cases[] = {
        {"5", '.', 5.0},
        {"5.", '.', 5.0},
        {".5", '.', 0.5},
        {"+2000", '.', 2000.0},
        {"-1312.25", '.', -1312.25},
        {"  -1.25  ", '.', -1.25},
        {"3.6e1", '.', 36.0},
        {"4e3", '.', 4000.0},
        {"-1E-2", '.', -0.01},
        {"1.5E+2", '.', 150.0},
        {"00012", '.', 12.0},
        {"2000,5", ',', 2000.5},
        {",25", ',', 0.25},
        {"1,5e1", ',', 15.0},
        // Correctly rounded, not accumulated digit by digit; the last two lie exactly on
        // and just above the midpoint between 1 and the next double.
        {"0.1", '.', 0.1},
        {"0.3", '.', 0.3},
        {"1000000.1", '.', 1000000.1},
        {"1.00000000000000011102230246251565404236316680908203125", '.', 1.0},
        {"1.00000000000000011102230246251565404236316680908203126", '.', 1.0000000000000002},
        {"1.7976931348623157e308", '.', std::numeric_limits<double>::max()},
        {"4.9406564584124654e-324", '.', std::numeric_limits<double>::denorm_min()},
        // Too small for a double: reads as zero instead of failing.
        {"1e-400", '.', 0.0},
        {"0.00000000000000000000000000000000000000000000000001e-300", '.', 0.0},
        {"0e999999999999", '.', 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " sep " + c.sep);
        // Exact equality is meant: a result one double away from the correctly rounded value is a
        // failure.
        EXPECT_EQ(StrToFloat(c.text, c.sep), c.expected);
    }
}

TEST(StrToFloat, RejectsEverythingElse) {
    struct Case {
        const char* text;
        char sep;
    };
    // Tabs are refused here although StrToInt skips them in front. An exponent needs digits before
    // it and after it. With ',' as the separator, "1,000.5" fails at the point, since the comma
    // has already been taken as the decimal separator and not as grouping. 1.8e308 lies just above
    // the largest double, about 1.7977e308.
    constexpr Case cases[] = {
        {"", '.'},
        {" ", '.'},
        {".", '.'},
        {"-", '.'},
        {"+.", '.'},
        {"1.2.3", '.'},
        {"e5", '.'},
        {".e5", '.'},
        {"1e", '.'},
        {"1e+", '.'},
        {"1e-", '.'},
        {"--1", '.'},
        {"- 1", '.'},
        {"1 2", '.'},
        {"0x10", '.'},
        {"abc", '.'},
        {"5f", '.'},
        {"inf", '.'},
        {"nan", '.'},
        {"1,5", '.'},
        {"1e5.5", '.'},
        {"\t5", '.'},
        {"5\t", '.'},
        // The other separator is garbage, not an alternative.
        {"2000.5", ','},
        {"1,000.5", ','},
        // Too large for a double.
        {"1e400", '.'},
        {"-1e400", '.'},
        {"1e999999999999999999", '.'},
        {"1.8e308", '.'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " sep " + c.sep);
        EXPECT_THROW(StrToFloat(c.text, c.sep), EConvertError);
    }
}

TEST(StrToFloat, MessageQuotesTheText) {
    try {
        StrToFloat("1.2.3", '.');
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'1.2.3' is not a valid floating point value");
    }
}

// Floats near a million are 0.0625 apart, so 1000000.1f is really 1000000.125 and the two are easy
// to tell apart.
TEST(StrToFloat, KeepsDoublePrecision) {
    // Narrowing to float belongs to the caller: 1000000.1 must not come back as a float.
    EXPECT_NE(StrToFloat("1000000.1", '.'), static_cast<double>(1000000.1f));
}

// ---------------------------------------------------------------- FormatFloat

struct FormatCase {
    const char* format;
    double value;
    char sep;
    const char* expected;
};

TEST(FormatFloat, FormatsWithPlaceholders) {
    // A '0' in the format forces a digit and a '#' shows one only where it is needed: 1.0 gives
    // "1.0" with "0.0#" but "1" with ".##". Integer digits are written in full even when the
    // format has no place for them, as in 1234.567 with ".##". Rounding comes before the digits
    // are laid out, so 99.999 carries over to 100.00 and then loses its zeros.
    const FormatCase cases[] = {
        {".##", -2400.0, '.', "-2400"},
        {".##", 1234.567, '.', "1234.57"},
        {".##", 1600.5, '.', "1600.5"},
        {".##", 1600.0, '.', "1600"},
        {".##", 0.5, '.', ".5"},
        {".##", -0.5, '.', "-.5"},
        {".##", 0.05, '.', ".05"},
        {".##", 2000.5, ',', "2000,5"},
        {".##", 99.999, '.', "100"},
        {".##", 1e17, '.', "100000000000000000"},
        // Half away from zero on the stored value: 0.125 and 0.005 are halves or above,
        // 1.005 and 2.675 are stored slightly below their halves.
        {".##", 0.125, '.', ".13"},
        {".##", -0.125, '.', "-.13"},
        {".##", 0.005, '.', ".01"},
        {".##", 1.005, '.', "1"},
        {".##", 2.675, '.', "2.67"},
        // Nothing is forced, so a value that rounds to zero shows nothing, without sign.
        {".##", 0.0, '.', ""},
        {".##", -0.0, '.', ""},
        {".##", -0.004, '.', ""},
        {"#.##", 0.5, '.', ".5"},
        {"0.00", 0.0, '.', "0.00"},
        {"0.00", 1.5, '.', "1.50"},
        {"0.00", 0.5, ',', "0,50"},
        {"0.00", -0.001, '.', "0.00"},
        {"0.0#", 1.25, '.', "1.25"},
        {"0.0#", 1.0, '.', "1.0"},
        {"00.#", 5.0, '.', "05"},
        {"#", 2.5, '.', "3"},
        // Beyond 1e18 the general format takes over.
        {".##", 1e18, '.', "1E18"},
        {".##", -2.5e20, ',', "-2,5E20"},
        {".##", kNaN, '.', "NAN"},
        {".##", kInf, '.', "INF"},
        {".##", -kInf, '.', "-INF"},
    };
    for (const FormatCase& c : cases) {
        // The row is named in the trace because the line number of a failure is the same for every
        // row.
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.value));
        EXPECT_EQ(FormatFloat(c.format, c.value, c.sep), c.expected);
    }
}

TEST(FormatFloat, RejectsUnsupportedFormats) {
    // Grouping, a second point, an exponent and sections are refused outright. The exception is
    // invalid_argument and not EConvertError, as the fault lies in the format and not in the data.
    for (const char* format : {"#,##0.00", "0.0.0", "0.00E+00", "0;-0"}) {
        SCOPED_TRACE(format);
        EXPECT_THROW(FormatFloat(format, 1.0, '.'), std::invalid_argument);
    }
}

TEST(FormatFloat, TwoDecimalsReadBack) {
    // A field shows what FormatFloat gives and is read back with StrToFloat.
    for (const double value : {-2400.0, 1234.567, 0.5, 1600.5, -0.75}) {
        SCOPED_TRACE(value);
        const std::string text = FormatFloat(".##", value, ',');
        // Two decimals lose at most half a hundredth: 1234.567 is shown as 1234,57 and reads back
        // 0.003 too high. For 0.5 the text is ",5", so this also relies on StrToFloat taking a
        // number that starts with its separator.
        EXPECT_NEAR(StrToFloat(text, ','), value, 0.005);
    }
}

// ---------------------------------------------------------------- FloatToStrF

struct StrFCase {
    double value;
    FloatFormat format;
    int precision;
    int digits;
    char sep;
    const char* expected;
};

constexpr FloatFormat G = FloatFormat::General;
constexpr FloatFormat F = FloatFormat::Fixed;

TEST(FloatToStrF, General) {
    // In the General format, `digits` matters only for scientific notation, where it is the least
    // number of exponent digits: 3 gives E007, 0 gives E18, and 9 is cut to 4, giving E0300. The
    // choice of notation follows the rounding: 9999999.5 becomes 10000000 at seven digits, one
    // integer digit too many, and so is written 1E007.
    const StrFCase cases[] = {
        {300.0, G, 7, 3, '.', "300"},
        {1234.5, G, 7, 3, '.', "1234.5"},
        {-2.5, G, 7, 3, ',', "-2,5"},
        {0.0, G, 7, 3, '.', "0"},
        {-0.0, G, 7, 3, '.', "0"},
        {1234567.0, G, 7, 3, '.', "1234567"},
        {0.0001, G, 7, 3, '.', "0.0001"},
        {0.00012345678, G, 7, 3, '.', "0.0001234568"},
        {static_cast<double>(0.1f), G, 7, 3, '.', "0.1"},
        {static_cast<double>(10000.0f), G, 7, 3, '.', "10000"},
        // Scientific when the integer digits exceed the precision or below 1e-4.
        {12345678.0, G, 7, 3, '.', "1.234568E007"},
        {12345678.0, G, 7, 3, ',', "1,234568E007"},
        {9999999.5, G, 7, 3, '.', "1E007"},
        {0.00001, G, 7, 3, '.', "1E-005"},
        {-0.000015, G, 7, 0, '.', "-1.5E-5"},
        {1e18, G, 15, 0, '.', "1E18"},
        {1e300, G, 15, 9, '.', "1E0300"},
        {kNaN, G, 7, 3, '.', "NAN"},
        {kInf, G, 7, 3, '.', "INF"},
        {-kInf, G, 7, 3, '.', "-INF"},
    };
    for (const StrFCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, c.sep), c.expected);
    }
}

TEST(FloatToStrF, Fixed) {
    // In the Fixed format, `digits` counts decimals, but `precision` limits the value first:
    // 123456.75 is cut to 123456.8 and then padded to 123456.80. Once the value turns scientific,
    // `digits` is the least number of exponent digits again, at most 4. Unlike General, this form
    // keeps the mantissa's zeros and writes a plus sign, as in 1.000000E+7.
    const StrFCase cases[] = {
        {36.0, F, 7, 5, '.', "36.00000"},
        {-1312.0, F, 7, 3, '.', "-1312.000"},
        {0.5, F, 7, 7, '.', "0.5000000"},
        {16.0, F, 7, 5, '.', "16.00000"},
        {16.0, F, 7, 5, ',', "16,00000"},
        {8.0, F, 7, 5, '.', "8.00000"},
        {0.0, F, 7, 5, '.', "0.00000"},
        {0.0625, F, 7, 3, '.', "0.063"},
        // Seven significant digits first, then padding.
        {1234.56789, F, 7, 5, '.', "1234.56800"},
        {123456.75, F, 7, 2, '.', "123456.80"},
        {-9.99999999, F, 7, 6, '.', "-10.000000"},
        {0.000123456789, F, 7, 9, '.', "0.000123457"},
        // Half away from zero; a value that rounds to zero has no sign.
        {2.5, F, 7, 0, '.', "3"},
        {-2.5, F, 7, 0, '.', "-3"},
        {0.0005, F, 7, 3, '.', "0.001"},
        {-0.0005, F, 7, 3, '.', "-0.001"},
        {-0.0001, F, 7, 3, '.', "0.000"},
        // Out-of-range digit counts are clamped.
        {1.0, F, 7, 25, '.', "1.000000000000000000"},
        {1.0, F, 7, -3, '.', "1"},
        // More integer digits than the precision: scientific.
        {12345678.0, F, 7, 2, '.', "1.234568E+07"},
        {9999999.5, F, 7, 0, '.', "1.000000E+7"},
        {-1e20, F, 7, 5, ',', "-1,000000E+0020"},
        {kNaN, F, 7, 5, '.', "NAN"},
        {-kInf, F, 7, 5, '.', "-INF"},
    };
    for (const StrFCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, c.sep), c.expected);
    }
}

TEST(FloatToStrF, FixedReadsBackToSevenDigits) {
    // Rescaled coordinates are written with 7 significant digits and read again.
    for (const double value : {36.123456789, -1312.987654, 0.50000049, 98765.4321}) {
        SCOPED_TRACE(value);
        // For 36.123456789 k is 2, which leaves 5 decimals and the text 36.12346. fabs is needed
        // because a negative value has no logarithm.
        const int k = static_cast<int>(std::ceil(std::log10(std::fabs(value))));
        const double back = StrToFloat(FloatToStrF(value, F, 7, 7 - k, '.'), '.');
        // Seven significant digits are off by at most 5e-7 of the value, so a relative bound of
        // 1e-6 leaves some room at any magnitude.
        EXPECT_NEAR(back, value, std::fabs(value) * 1e-6);
    }
}

}  // namespace
}  // namespace quindle
