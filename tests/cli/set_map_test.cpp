/*
 * Checks the map limits of `set` by running the command on an executable file and comparing the
 * saved bytes with those the patch functions give when called directly. MapUpdated makes that
 * expected image in memory, and ShownMap reads the limits back through `show --json`, so the
 * writing and the reading side are both covered. The refusals are told apart by exit code, 1 for a
 * bad value and 3 for an image that cannot be patched, and each must leave the file's bytes as
 * they were.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_fixture.h"
#include "patches/map_limits.h"
#include "patches/open_sequence.h"
#include "support/image_builder.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

using test::ProcessResult;
using test::ReadFileBytes;
using test::RunCli;
using test::WriteFileBytes;

// What the window would hold after opening `bytes` and updating the map limits, and by how much
// the update grew the image.
struct Updated {
    std::vector<std::uint8_t> bytes;
    std::int64_t growth;
};

Updated MapUpdated(std::vector<std::uint8_t> bytes, const MapLimitValues& v) {
    ExecutableImage image(std::move(bytes));
    ReadCurrentValues(image);
    // Measured after ReadCurrentValues, so that whatever the open adds is not counted as growth of
    // the update.
    const std::int32_t end = image.ImageEnd();
    PatchMapLimits(image, v.ide, v.tobj, v.twoDfx, v.id, v.txd);
    // Widened before the subtraction, so the difference is computed in 64 bits.
    return {image.ImageData(), std::int64_t{image.ImageEnd()} - end};
}

// Uses EXPECT because ASSERT needs a function that returns void. After a failed `show` the parse
// still runs, and it throws if the output is not JSON.
nlohmann::json ShownMap(const std::string& exe) {
    const ProcessResult show = RunCli({"show", exe, "--json"});
    EXPECT_EQ(show.exitCode, 0) << show.err;
    return nlohmann::json::parse(show.out)["map"];
}

class CliSetMap : public test::StockExecutableTest {
protected:
    CliSetMap() : StockExecutableTest(Variant::Variant4) {}
};

// The limits not given keep the executable's values; a second run starts from the first one's file.
TEST_F(CliSetMap, WritesWhatTheWindowWouldAndShowReadsItBack) {
    const ProcessResult r = RunCli({"set", exe_, "--ide", "10000", "--ids", "20000", "--txds", "5000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 385 and 1210 are the limits not given on the command line, so they have to match what the
    // stock image holds.
    const Updated first = MapUpdated(stock_, {10000, 385, 1210, 20000, 5000});
    EXPECT_EQ(ReadFileBytes(exe_), first.bytes);
    EXPECT_NE(r.out.find(", image grown by " + std::to_string(first.growth) + " bytes\n"), std::string::npos) << r.out;
    // rfind with position 0 can match only at the start, so this requires the output to begin with
    // "map: ".
    EXPECT_EQ(r.out.rfind("map: ", 0), 0u) << r.out;
    EXPECT_EQ(ShownMap(exe_), nlohmann::json::parse(R"({"ide":10000,"tobj":385,"2dfx":1210,"ids":20000,"txds":5000})"));

    const ProcessResult again = RunCli({"set", exe_, "--ide", "5000", "--tobj", "1000", "--2dfx", "4e3"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // Built on the first run's bytes, so the open is applied a second time here too. 20000 and
    // 5000 carry over from that run, "4e3" becomes 4000, and the first limit goes down from 10000
    // to 5000.
    EXPECT_EQ(ReadFileBytes(exe_), MapUpdated(first.bytes, {5000, 1000, 4000, 20000, 5000}).bytes);
    EXPECT_EQ(ShownMap(exe_), nlohmann::json::parse(R"({"ide":5000,"tobj":1000,"2dfx":4000,"ids":20000,"txds":5000})"));
}

TEST_F(CliSetMap, BadValuesWriteNothing) {
    // A fraction and a word get the same message as a number out of range. Each run gives a single
    // option, so no other value can be the cause.
    const std::vector<std::vector<std::string>> cases{
        {"--ide", "3884"},   {"--tobj", "32769"}, {"--2dfx", "100001"}, {"--ids", "6499"},
        {"--txds", "30001"}, {"--ide", "4000.5"}, {"--txds", "many"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = RunCli({"set", exe_, c[0], c[1]});
        EXPECT_EQ(r.exitCode, 1) << c[0] << " " << c[1];
        EXPECT_NE(r.err.find("One or more limits are invalid or out of range."), std::string::npos) << r.err;
        EXPECT_EQ(ReadFileBytes(exe_), stock_);
    }
}

// One altered site: the invalid-offset message naming it, exit 3, the file byte for byte as it was.
TEST_F(CliSetMap, AlteredSiteIsRefusedUntouched) {
    test::ImageBuilder builder({.variant = Variant::Variant4});
    // OffsetOf gives the place to poke in the built file, while the message expected below names
    // the address itself.
    builder.PokeInt(builder.OffsetOf(0x55FA42), 264188);
    const auto altered = builder.Build();
    WriteFileBytes(exe_, altered);
    // The same options succeed on the unaltered image in the first test, so the refusal comes from
    // the one poked value.
    const ProcessResult r = RunCli({"set", exe_, "--ide", "10000", "--ids", "20000", "--txds", "5000"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("ERROR: 0x55FA42 is NOT a valid offset! Quitting..."), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(exe_), altered);
}

// Without ObjectCountAnchor the current counts are unknown and the update cannot run; other
// groups are not affected.
TEST_F(CliSetMap, MissingAnchorMattersOnlyToTheMapGroup) {
    test::ImageBuilder builder({.variant = Variant::Variant4});
    builder.PokeInt(builder.OffsetOf(test::kBuiltObjectCountAnchor), 0);
    const auto damaged = builder.Build();
    WriteFileBytes(exe_, damaged);
    // The first run leaves four limits to be read from the image. The second gives all five and is
    // still refused, so supplying every value does not get round the missing anchor.
    for (const auto& args : {std::vector<std::string>{"set", exe_, "--ids", "7000"},
                             std::vector<std::string>{"set", exe_, "--ide", "4000", "--tobj", "400", "--2dfx", "1300",
                                                      "--ids", "7000", "--txds", "1400"}}) {
        const ProcessResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 3) << r.err;
        EXPECT_FALSE(r.err.empty());
        EXPECT_EQ(ReadFileBytes(exe_), damaged);
    }
    // Comes last because this run succeeds and may rewrite the file, which the loop compares with
    // `damaged`.
    EXPECT_EQ(RunCli({"set", exe_, "--north", "3000"}).exitCode, 0);
}

}  // namespace
}  // namespace quindle
