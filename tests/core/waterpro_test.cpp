// Reading the two water maps of waterpro.dat and turning them.
#include <gtest/gtest.h>

#include <string>

#include "gamedata/waterpro.h"

namespace quindle {
namespace {

// A file whose every byte tells where it came from (within a 251-byte period, prime to the
// map sides, so a map read from the wrong place or with the wrong stride shows).
std::vector<std::uint8_t> WaterFile(std::size_t size) {
    std::vector<std::uint8_t> file(size);
    for (std::size_t i = 0; i < size; ++i) file[i] = static_cast<std::uint8_t>(i % 251);
    return file;
}

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& file, std::size_t first, std::size_t count) {
    return {file.begin() + static_cast<std::ptrdiff_t>(first),
            file.begin() + static_cast<std::ptrdiff_t>(first + count)};
}

TEST(WaterMapSide, FollowsTheFileSizeRoundingDown) {
    const struct {
        std::int64_t size;
        std::int64_t n;
    } cases[] = {
        {21444, 128},        // 964 + 1.25 × 128²: the game's own file
        {21443, 127},        // one byte short: rounded down
        {21444 + 300, 128},  // bytes after the maps change nothing
        {964 + 81920, 256},
        {964 + 81919, 255},
        {969, 2},  // the smallest file with both maps
        {968, 1},
        {964, 0},
        {0, 0},
        // One below the square of 2^30 + 1, where a floating root alone lands one too high.
        {964 + 5 * ((std::int64_t{1} << 58) + (std::int64_t{1} << 29)), std::int64_t{1} << 30},
        {964 + 5 * (std::int64_t{1} << 58), std::int64_t{1} << 30},
    };
    for (const auto& c : cases) EXPECT_EQ(WaterMapSide(c.size), c.n) << c.size;
}

TEST(WaterMaps, TheGameSizedFileGivesBothMapsFromTheirBytes) {
    const std::vector<std::uint8_t> file = WaterFile(21444);
    const WaterMaps maps = ReadWaterMaps(file);
    EXPECT_EQ(maps.n, 128);
    EXPECT_EQ(maps.coarse.width, 64);
    EXPECT_EQ(maps.coarse.height, 64);
    EXPECT_EQ(maps.coarse.pixels, Slice(file, 964, 4096));  // bytes 964 to 5059
    EXPECT_EQ(maps.fine.width, 128);
    EXPECT_EQ(maps.fine.height, 128);
    EXPECT_EQ(maps.fine.pixels, Slice(file, 5060, 16384));  // bytes 5060 to 21443
    // Row by row from the first row.
    EXPECT_EQ(maps.fine.At(1, 0), file[5060 + 128]);
    EXPECT_EQ(maps.coarse.At(63, 63), file[5059]);
}

TEST(WaterMaps, ASizeThatDoesNotFitRoundsDownAndIgnoresTheRest) {
    // n = 127: h = 63, so the coarse map takes 3969 bytes from 964 and the fine map 16129 from 4933.
    std::vector<std::uint8_t> file = WaterFile(21443);
    const WaterMaps maps = ReadWaterMaps(file);
    EXPECT_EQ(maps.n, 127);
    EXPECT_EQ(maps.coarse.pixels, Slice(file, 964, 63 * 63));
    EXPECT_EQ(maps.fine.pixels, Slice(file, 964 + 63 * 63, 127 * 127));
    // What lies behind the maps is not read.
    for (std::size_t i = 964 + 63 * 63 + 127 * 127; i < file.size(); ++i) file[i] ^= 0xFF;
    const WaterMaps again = ReadWaterMaps(file);
    EXPECT_EQ(again.coarse, maps.coarse);
    EXPECT_EQ(again.fine, maps.fine);
}

TEST(WaterMaps, AFileTooShortForTheHeaderAndBothMapsIsRefused) {
    for (const std::size_t size : {0, 1, 500, 963, 964, 968}) {
        SCOPED_TRACE(size);
        try {
            ReadWaterMaps(WaterFile(size));
            ADD_FAILURE() << "not refused";
        } catch (const WaterMapError& refusal) {
            const std::string message = refusal.what();
            EXPECT_NE(message.find("has " + std::to_string(size) + " bytes"), std::string::npos) << message;
            EXPECT_NE(message.find("at least 969 bytes"), std::string::npos) << message;
        }
    }
    const std::vector<std::uint8_t> smallest = WaterFile(969);
    const WaterMaps maps = ReadWaterMaps(smallest);
    EXPECT_EQ(maps.coarse.pixels, Slice(smallest, 964, 1));
    EXPECT_EQ(maps.fine.pixels, Slice(smallest, 965, 4));
}

// a b c          c f
// d e f    ->    b e
//                a d
TEST(RotateMap, TurnsAQuarterCounterClockwise) {
    ByteMap map{3, 2, {'a', 'b', 'c', 'd', 'e', 'f'}};
    RotateMap(map);
    EXPECT_EQ(map.width, 2);
    EXPECT_EQ(map.height, 3);
    const char expected[3][2] = {{'c', 'f'}, {'b', 'e'}, {'a', 'd'}};
    for (std::int32_t row = 0; row < 3; ++row) {
        for (std::int32_t column = 0; column < 2; ++column) {
            EXPECT_EQ(map.At(row, column), expected[row][column]) << "row " << row << ", column " << column;
        }
    }
}

TEST(RotateMap, FourTurnsGiveTheMapBackAndOneRowBecomesAColumn) {
    ByteMap map{5, 3, {}};
    for (int i = 0; i < 15; ++i) map.pixels.push_back(static_cast<std::uint8_t>(i * 17));
    ByteMap turned = map;
    for (int turn = 0; turn < 4; ++turn) RotateMap(turned);
    EXPECT_EQ(turned, map);

    ByteMap row{4, 1, {1, 2, 3, 4}};
    RotateMap(row);
    EXPECT_EQ(row, (ByteMap{1, 4, {4, 3, 2, 1}}));
}

}  // namespace
}  // namespace quindle
