// paths.ipl files made up for tests and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

namespace quindle::test {

// A file of the game's own size and shape (1,171,556 bytes, about 27,500 lines; the game's has
// 26,600): pedestrian and car paths of 12 node lines each, their fields joined with ", " as the
// game's file and the fitting write them, coordinates relative to their object in sixteenths of
// a unit (up to +-2000); a closing comment pads it to the size exactly.
inline constexpr std::size_t kGamePathsFileSize = 1'171'556;
std::vector<std::uint8_t> GameSizedPathsFile();

// The same size in denser lines (about 38,800 of them, 30 bytes each): the fields joined with a
// bare comma, coordinates up to +-300. More lines to the byte, so more work per byte.
std::vector<std::uint8_t> DenseGameSizedPathsFile();

// A file of `lines` lines of every kind the fitting meets, its numbers in every written form
// (signs, leading zeros, fractions, exponents, long digit runs, halves at the seventh digit),
// quoted fields, odd blanks and field counts, and the line ends of every system. With
// `allNumbers` false, now and then a coordinate is no number.
std::vector<std::uint8_t> RandomPathsFile(std::uint32_t seed, int lines, bool allNumbers);

}  // namespace quindle::test
