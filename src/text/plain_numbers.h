// The numbers of the data files, which are nearly all plain short decimals ("-1312", "36.5"),
// read and written without the general routines' per-digit strings. Each routine gives exactly
// what its general routine gives, for every input: the common cases are done directly, every
// other one is handed to the general routine.
#pragma once

#include <array>
#include <string_view>

namespace quindle {

// StrToFloat(text, decimalSeparator), EConvertError included. A sign, at most 15 significant
// digits, a separator and at most 22 decimals are read directly: the digits as an integer and one
// division by an exact power of ten round exactly as the general conversion does.
double ReadPlainFloat(std::string_view text, char decimalSeparator);

// Room for any text FloatToStrF writes in the fixed format.
using FixedText = std::array<char, 64>;

// A finite value other than 0 with `precision` significant digits, the integer ones included:
// FloatToStrF(value, FloatFormat::Fixed, precision, precision - k, decimalSeparator) with
// k = ceil(log10(|value|)), written into `buffer`. Precisions up to 9 are rounded directly unless
// the value lies too near a rounding boundary or a power of ten to tell for sure; those, and
// everything else, take the general route. 0 and values that are not finite are written with
// `precision` decimals.
std::string_view WriteSignificant(FixedText& buffer, double value, int precision, char decimalSeparator);
// The same written at `start`, which has room for a FixedText; gives the length written.
std::size_t WriteSignificantAt(char* start, double value, int precision, char decimalSeparator);

}  // namespace quindle
