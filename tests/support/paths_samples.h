// A paths.ipl with a line of every kind, and what fitting it to a world of extent 8000 (bounds
// 4000 / -4000, ratio 0.5 from the comment's 1/16) must write, byte for byte. The window and
// the command line are both held to it.
#pragma once

#include <string_view>

namespace quindle::test {

inline constexpr std::string_view kSamplePaths =
    "#16.00000\r\n"
    "path\r\n"
    "ped, 12, -1\r\n"
    "1, -1, 0, 36, -1312, 60, 0, 1, 1, 0, 0, 1\r\n"
    "\r\n"
    "1 -1 0 3.6e1 0.0 -2 0 1 1 0 0 1\n"
    "   \r\n"
    "end\r";

inline constexpr std::string_view kSamplePathsAt8000 =
    "#8.00000\r\n"
    "path\r\n"
    "ped, 12, -1\r\n"
    "\t1, -1, 0, 18.00000, -656.0000, 30.00000, 0, 1, 1, 0, 0, 1\r\n"
    "\t1, -1, 0, 18.00000, 0.0, -1.0000000, 0, 1, 1, 0, 0, 1\r\n"
    "end\r\n";

}  // namespace quindle::test
