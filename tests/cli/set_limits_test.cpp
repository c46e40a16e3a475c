// `quindle-cli set` with the IPL, streaming and node groups: the bytes each writes, the values
// it keeps, and the values it refuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "patches/open_sequence.h"
#include "support/expected_limits.h"
#include "support/image_builder.h"
#include "support/layouts.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

using test::ImageBuilder;
using test::ProcessResult;
using test::ReadFileBytes;
using test::RunCli;
using test::WriteFileBytes;

// The image as the open leaves it: what `set` starts from and saves with its changes.
std::vector<std::uint8_t> Opened(const ImageBuilder& builder) {
    // ReadCurrentValues changes the image as well as reading it, so an expectation built on the
    // raw Build() bytes would lack what every open adds.
    ExecutableImage image(builder.Build());
    ReadCurrentValues(image);
    return image.ImageData();
}

// Holds one executable in two forms: the file on disk has the bytes as built, and `opened` has the
// same image after the open. Expected results start from `opened`, while a refused run is compared
// with the disk bytes. A test has to call Write before it uses either.
class CliSetLimits : public ::testing::Test {
protected:
    // Sets the builder, the file and `opened` together, because the Expect helpers take both the
    // builder and the opened bytes and the two must describe the same image.
    void Write(const ImageBuilder& built) {
        builder = built;
        WriteFileBytes(exe, builder.Build());
        opened = Opened(builder);
    }
    // Declared before `exe`, whose initialiser uses it; members are initialised in declaration
    // order.
    test::TempDir dir;
    std::string exe = (dir / "gta-vc.exe").string();
    ImageBuilder builder;
    std::vector<std::uint8_t> opened;
};

// A separate class, so that the plain TEST_F cases on the base fixture run once and not once per
// layout.
class CliSetLimitsInLayouts : public CliSetLimits, public ::testing::WithParamInterface<test::Layout> {};

TEST_P(CliSetLimitsInLayouts, EachGroupWritesWhatTheWindowWouldInEveryVariantAndLength) {
    const Variant variant = GetParam().variant;
    const std::int32_t length = GetParam().length;
    Write(ImageBuilder({.variant = variant, .fileSize = length}));
    const ProcessResult r = RunCli({"set", exe, "--ipl-static", "9000", "--ipl-dynamic", "4000", "--draw-distance",
                                    "1234.5", "--streaming-mb", "64", "--ptr-nodes", "60000", "--entry-nodes", "3300",
                                    "--col-models", "4500", "--object-nodes", "470"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Each helper takes the bytes the one before it returned, so the chain has to follow the order
    // in which the command applies the groups.
    auto expected = test::ExpectIplUpdate(builder, opened, 9000, 4000, 1234.5f);
    // The last argument is true for the first streaming update of an image and false for a later
    // one, which writes less.
    expected = test::ExpectStreamingUpdate(builder, expected, 64, true);
    expected = test::ExpectNodeUpdate(builder, expected, {60000, 3300, 4500, 470});
    EXPECT_EQ(ReadFileBytes(exe), expected);
    // Applied in the order ipl, streaming, nodes.
    const auto ipl = r.out.find("ipl: ");
    const auto streaming = r.out.find("streaming: ");
    const auto nodes = r.out.find("nodes: ");
    // npos is the largest value, so a missing "ipl: " or "streaming: " already fails its
    // comparison. Only a missing "nodes: " would pass as the greatest, hence the extra check.
    EXPECT_TRUE(ipl < streaming && streaming < nodes && nodes != std::string::npos) << r.out;

    const auto json = nlohmann::json::parse(RunCli({"show", exe, "--json"}).out);
    // 1234.5 has an exact float value, so it can be compared for equality after being stored and
    // shown.
    EXPECT_EQ(json["ipl"], nlohmann::json::parse(R"({"static":9000,"dynamic":4000,"draw_distance":1234.5})"));
    EXPECT_EQ(json["streaming_mb"], 64);
    EXPECT_EQ(json["nodes"], nlohmann::json::parse(R"({"ptr":60000,"entry":3300,"col":4500,"obj":470})"));
}

INSTANTIATE_TEST_SUITE_P(Layouts, CliSetLimitsInLayouts, ::testing::ValuesIn(test::kVariantsAndLengths),
                         test::LayoutName());

// Options not given keep the values the executable holds; a second streaming update writes
// only the two numbers.
TEST_F(CliSetLimits, KeptValuesAndALaterStreamingUpdate) {
    Write(ImageBuilder({.variant = Variant::Variant3}));
    ASSERT_EQ(
        RunCli({"set", exe, "--draw-distance", "10000", "--entry-nodes", "4e3", "--streaming-mb", "2048"}).exitCode, 0);
    // Only 10000, 2048 and the 4000 parsed from "4e3" were given. The 7000, 2340, 50000, 4400 and
    // 460 are values the executable already held, which the update writes again.
    auto expected = test::ExpectIplUpdate(builder, opened, 7000, 2340, 10000.0f);
    expected = test::ExpectStreamingUpdate(builder, expected, 2048, true);
    expected = test::ExpectNodeUpdate(builder, expected, {50000, 4000, 4400, 460});
    EXPECT_EQ(ReadFileBytes(exe), expected);

    // The saved file already holds the page the open adds; the next open adds another.
    ExecutableImage reopened(ReadFileBytes(exe));
    // Taken from the file before the second run overwrites it, so it is the state that run starts
    // from.
    ReadCurrentValues(reopened);
    const ProcessResult r = RunCli({"set", exe, "--streaming-mb", "100"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(exe), test::ExpectStreamingUpdate(builder, reopened.ImageData(), 100, false));
}

// Every given group is checked before anything is written; the message names the group and
// the text that failed.
TEST_F(CliSetLimits, InvalidValuesWriteNothing) {
    struct Case {
        std::vector<std::string> options;
        std::string message;
    };
    // Several numbers sit just past an edge: 2049 and 10000.5 exceed the 2048 and 10000 accepted
    // in the test above, and 6999 is one below the 7000 kept there. The last two cases pair a good
    // value in an earlier group with a bad one in a later group, so a command that saved group by
    // group would be caught by the byte comparison.
    const Case cases[] = {
        {{"--ipl-static", "6999"}, "ipl: 6999: Value invalid or out of range"},
        {{"--ipl-static", "2340"}, "ipl: 2340: Value invalid or out of range"},
        {{"--ipl-dynamic", "2339"}, "ipl: 2339: Value invalid or out of range"},
        {{"--draw-distance", "10000.5"}, "ipl: 10000.5: Value invalid or out of range"},
        {{"--draw-distance", "300,5"}, "ipl: 300,5: Value invalid or out of range"},
        {{"--streaming-mb", "2049"}, "streaming: 2049: Can't allocate less than 45 MB or more than 2 GB!"},
        {{"--streaming-mb", "44"}, "streaming: 44: Can't allocate less than 45 MB or more than 2 GB!"},
        {{"--streaming-mb", "64.5"}, "streaming: 64.5: Can't allocate"},
        {{"--ptr-nodes", "49999"}, "nodes: 49999: Value invalid or out of range"},
        {{"--streaming-mb", "64", "--object-nodes", "459"}, "nodes: 459: Value invalid or out of range"},
        {{"--ipl-static", "8000", "--col-models", "abc"}, "nodes: abc: Value invalid or out of range"},
    };
    Write(ImageBuilder({.variant = Variant::Reference}));
    // These are the bytes as built, not `opened`: a refused run must not even save what the open
    // itself adds.
    const auto onDisk = ReadFileBytes(exe);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args{"set", exe};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProcessResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(ReadFileBytes(exe), onDisk);
    }
}

}  // namespace
}  // namespace quindle
