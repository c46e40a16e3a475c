// paths.ipl files made up for tests and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

namespace quindle::testing {

// A file of the game's own size (1,171,556 bytes): pedestrian and car paths of 12 node lines
// each, written as compactly as the game's own file (about 30 bytes a line, coordinates relative
// to their object); a closing comment pads it to the size exactly.
inline constexpr std::size_t kGamePathsFileSize = 1'171'556;
std::vector<std::uint8_t> GameSizedPathsFile();

// A file of `lines` lines of every kind the fitting meets, its numbers in every written form
// (signs, leading zeros, fractions, exponents, long digit runs, halves at the seventh digit),
// quoted fields, odd blanks and field counts, and the line ends of every system. With
// `allNumbers` false, now and then a coordinate is no number.
std::vector<std::uint8_t> RandomPathsFile(std::uint32_t seed, int lines, bool allNumbers);

}  // namespace quindle::testing
