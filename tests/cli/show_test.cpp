/*
 * Runs the `show` command on made-up executables and checks what it prints as JSON and as text,
 * and how it exits. A full stock image in the listed variants and lengths must give the stock
 * numbers, while an image with a single anchor shows how absent values appear. Files that are no
 * usable executable, a missing file and bad usage must fail with distinct exit codes.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "patches/bounds.h"
#include "support/image_builder.h"
#include "support/layouts.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

using test::ProcessResult;
using test::RunCli;

using CliShowInLayouts = test::InLayouts;

TEST_P(CliShowInLayouts, JsonOfEveryVariantAndLength) {
    const Variant variant = GetParam().variant;
    const std::int32_t length = GetParam().length;
    test::TempDir dir;
    const auto path = (dir / "gta-vc.exe").string();
    // A length of 0 asks the builder for its natural size, which is why the size check below falls
    // back to kBuiltNaturalSize.
    test::WriteFileBytes(path, test::BuildStockImage(variant, length));
    const ProcessResult r = RunCli({"show", path, "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["file"], path);
    EXPECT_EQ(json["size"], length ? length : test::kBuiltNaturalSize);
    EXPECT_EQ(json["variant"], VariantName(variant));
    // The size variant is told by the file's length alone, whatever the code variant.
    EXPECT_EQ(json["size_variant"], length == kSizeVariantLength);
    EXPECT_EQ(json["redirected"], false);
    EXPECT_EQ(json["bounds"],
              nlohmann::json::parse(R"({"north":2000.0,"south":-2000.0,"east":1600.0,"west":-2400.0,"height":80.0})"));
    EXPECT_EQ(json["map"], nlohmann::json::parse(R"({"ide":3885,"tobj":385,"2dfx":1210,"ids":6500,"txds":1385})"));
    EXPECT_EQ(json["ipl"], nlohmann::json::parse(R"({"static":7000,"dynamic":2340,"draw_distance":300.0})"));
    EXPECT_EQ(json["streaming_mb"], 45);
    EXPECT_EQ(json["nodes"], nlohmann::json::parse(R"({"ptr":50000,"entry":3200,"col":4400,"obj":460})"));
}

// The parameterised test above runs only through this instantiation, once for each listed pair.
INSTANTIATE_TEST_SUITE_P(Layouts, CliShowInLayouts, ::testing::ValuesIn(test::kVariantsAndLengths), test::LayoutName());

TEST(CliShow, FloatsRoundTripAndMissingAnchorsAreNull) {
    test::TempDir dir;
    // With plantStock off, the bounds anchor planted next is the only one, so the other groups
    // have nothing to be read from. The command still succeeds and gives null for them.
    test::ImageBuilder builder({.variant = Variant::Reference, .plantStock = false});
    builder.PlantAnchor(test::kBuiltBoundsAnchor, kBoundsAnchor);
    builder.PlantFloat(test::kBuiltBoundsAnchor + kBoundsWestAt, -2400.5f);
    builder.PlantFloat(test::kBuiltBoundsAnchor + kBoundsNorthAt, 0.02f);
    test::WriteFileBytes(dir / "gta-vc.exe", builder.Build());
    const ProcessResult r = RunCli({"show", (dir / "gta-vc.exe").string(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["bounds"]["west"].get<double>(), -2400.5);
    // 0.02 has no exact float, so the parsed double is narrowed first: the printed digits must
    // lead back to the same float. -2400.5 is exact and can be compared directly.
    EXPECT_EQ(static_cast<float>(json["bounds"]["north"].get<double>()), 0.02f);
    EXPECT_TRUE(json["bounds"]["height"].is_null());
    EXPECT_TRUE(json["map"]["ide"].is_null());
    EXPECT_TRUE(json["map"]["txds"].is_null());
    // No update ran on this image, yet the flag is true, so true alone does not prove that the
    // bounds were ever written.
    EXPECT_EQ(json["redirected"], true);
}

TEST(CliShow, TextOutputNamesEveryGroup) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "gta-vc.exe", test::BuildStockImage(Variant::Variant3));
    const ProcessResult r = RunCli({"show", (dir / "gta-vc.exe").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // These are exact substrings, so the spacing between labels and numbers counts too; a change
    // of layout in the text output has to be matched here.
    for (const char* expected : {"variant:     variant3", "N 2000  S -2000  E 1600  W -2400  Z 80",
                                 "IDE 3885  TOBJ 385  2dfx 1210  ID 6500  TXD 1385", "STC 7000  DYN 2340  DRW 300",
                                 "45 MB", "PTR 50000  ENT 3200  COL 4400  OBJ 460"}) {
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    }
}

TEST(CliShow, BadFilesExitWithAMessage) {
    test::TempDir dir;
    auto stock = test::BuildStockImage();
    std::vector<std::uint8_t> random(5000);
    // A fixed formula instead of a random source keeps a failure repeatable. The file starts with
    // the bytes 0 and 138, so it lacks the MZ signature of an executable.
    for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<std::uint8_t>(i * 7919 % 251);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int exitCode;
    };
    // The last two rows cut a valid image short: one near its start, the other much further in.
    const Case cases[] = {
        {"empty.exe", {}, 3},
        {"random.exe", random, 3},
        {"headers-only.exe", std::vector<std::uint8_t>(stock.begin(), stock.begin() + 0xC00), 3},
        {"half.exe", std::vector<std::uint8_t>(stock.begin(), stock.begin() + 0x16F000), 3},
    };
    for (const Case& c : cases) {
        test::WriteFileBytes(dir / c.name, c.bytes);
        const ProcessResult r = RunCli({"show", (dir / c.name).string(), "--json"});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err;
        EXPECT_FALSE(r.err.empty()) << c.name;
        // Even with --json nothing may reach standard output, so a reader of the output never gets
        // a partial document.
        EXPECT_TRUE(r.out.empty()) << c.name;
    }
    const ProcessResult missing = RunCli({"show", (dir / "missing.exe").string()});
    // Code 2 means the file could not be read at all, unlike 3 above, where it was read but
    // refused.
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
}

TEST(CliShow, Usage) {
    EXPECT_EQ(RunCli({}).exitCode, 1);
    EXPECT_EQ(RunCli({"show"}).exitCode, 1);
    EXPECT_EQ(RunCli({"frobnicate"}).exitCode, 1);
    // Help that was asked for goes to standard output and counts as success, whereas a missing or
    // unknown command exits with 1.
    const ProcessResult help = RunCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("show"), std::string::npos);
}

}  // namespace
}  // namespace quindle
