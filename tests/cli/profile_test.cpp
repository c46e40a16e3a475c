// `set --profile FILE ... [--raise-only]` on built images (the reference layout, a variant and the
// executable told by its length): a profile writes what the same options write, `show --json` is a
// profile, --raise-only gives one file whatever the order and nothing to change the second time, and
// every refusal leaves the files as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "cli/exit_codes.h"
#include "cli/show_command.h"
#include "run_set.h"
#include "support/image_builder.h"
#include "support/paths_samples.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Args = std::vector<std::string>;
using test::ReadFileBytes;
using test::SetRun;
using test::WriteFileBytes;

struct BuiltImage {
    const char* name;
    test::BuildOptions options;
};

// GoogleTest finds this function by its name and the argument's namespace, and prints the image's
// name for a parameter instead of its raw bytes.
void PrintTo(const BuiltImage& image, std::ostream* out) { *out << image.name; }

// The names become the suffixes of the test names, where GoogleTest accepts only letters, digits
// and underscores and wants no name twice.
const BuiltImage kImages[] = {
    {"reference", {.variant = Variant::Reference}},
    {"variant3", {.variant = Variant::Variant3}},
    {"length4395987", {.variant = Variant::Reference, .fileSize = kSizeVariantLength}},
};

// Everything after the report: the line that says where the file went.
std::string Report(const std::string& out) {
    // The search starts before the final newline, so it finds the one that ends the line before.
    // For "a\nb\n" it starts at index 2, finds index 1, and the result is "a\n". Output of a
    // single line gives an empty report.
    const auto last = out.rfind('\n', out.size() - 2);
    return last == std::string::npos ? std::string() : out.substr(0, last + 1);
}

// Each test runs once per built image, in a folder of its own that holds a stock gta-vc.exe. Tests
// that must not touch that file work on copies made from `stock_`.
class Profiles : public ::testing::TestWithParam<BuiltImage> {
protected:
    void SetUp() override {
        stock_ = test::ImageBuilder(GetParam().options).Build();
        WriteFileBytes(exe_, stock_);
    }

    // A profile file named `name` in the test's folder.
    std::string Profile(const std::string& name, const std::string& json) const {
        const fs::path path = dir_ / name;
        // Binary mode keeps the text byte for byte on Windows too. The unnamed stream closes at
        // the end of the statement, so the file is complete when its path is returned.
        std::ofstream(path, std::ios::binary) << json;
        return path.string();
    }

    // A file beside the executable (not there yet).
    std::string File(const std::string& name) const { return (dir_ / name).string(); }

    static SetRun Set(const std::string& exe, const Args& args) {
        // The executable always goes first here; the order with --profile ahead of it is covered
        // by the command line test at the end.
        Args all{exe};
        all.insert(all.end(), args.begin(), args.end());
        return test::RunSet(DefaultFileOps(), all);
    }

    // `set EXE --profile P ... ARGS --output OUT` on a fresh copy of `start`: the bytes written.
    std::vector<std::uint8_t> Written(const std::vector<std::uint8_t>& start, const Args& profiles, Args args,
                                      std::string* report = nullptr) {
        const std::string from = File("start.exe");
        const std::string output = File("written.exe");
        WriteFileBytes(from, start);
        // Removes what an earlier call wrote, so that a run which writes nothing cannot pass off
        // the old file as its own.
        fs::remove(output);
        // Profiles go in after the options in `args` and in the order given. Options therefore
        // have to win over profiles by rule and not by standing later on the command line.
        for (const std::string& profile : profiles) args.insert(args.end(), {"--profile", profile});
        args.insert(args.end(), {"--output", output});
        const SetRun run = Set(from, args);
        EXPECT_EQ(run.code, cli::kDone) << run.err;
        if (report) *report = Report(run.out);
        // A failed run gives an empty vector. Two failed runs would compare equal, so callers also
        // check that the result is not empty.
        return run.code == cli::kDone ? ReadFileBytes(output) : std::vector<std::uint8_t>{};
    }

    // What `show --json` prints for `exe`.
    static std::string ShowJson(const std::string& exe) {
        std::ostringstream out, err;
        // RunShow is called directly with string streams, so no process is started; `true` asks
        // for the JSON form.
        EXPECT_EQ(cli::RunShow(exe, true, out, err), cli::kDone) << err.str();
        return out.str();
    }

    // The values alone: what a profile gives.
    static Json Values(const std::string& exe) {
        Json values = Json::parse(ShowJson(exe));
        // These keys describe the file and not its limits. The path alone would make two copies
        // with the same limits compare unequal.
        for (const char* key : {"file", "size", "variant", "size_variant", "redirected"}) values.erase(key);
        return values;
    }

    // Compared before and after a run, this set shows any file that was created or removed in the
    // folder, whatever its name.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.path())) names.insert(entry.path().filename().string());
        return names;
    }

    test::TempDir dir_;
    // Calls File(), which reads `dir_`, so `dir_` has to stay declared above this member: members
    // are initialized in the order of their declaration.
    std::string exe_ = File("gta-vc.exe");
    std::vector<std::uint8_t> stock_;
};

INSTANTIATE_TEST_SUITE_P(BuiltImages, Profiles, ::testing::ValuesIn(kImages),
                         [](const auto& info) { return std::string(info.param.name); });

// Every value of a profile, once with fractions that only the stored float tells apart.
constexpr char kEveryValue[] = R"({
    "bounds": {"north": 4000.25, "south": -4000.004, "east": 3000, "west": -3000.1, "height": 500},
    "map": {"ide": 10000, "tobj": 1000, "2dfx": 2000, "ids": 20000, "txds": 5000},
    "ipl": {"static": 9000, "dynamic": 4000, "draw_distance": 1234.5},
    "streaming_mb": 256,
    "nodes": {"ptr": 60000, "entry": 3300, "col": 4500, "obj": 470}})";

TEST_P(Profiles, AProfileWritesWhatTheSameOptionsWrite) {
    // Both ways of giving the values start from the same stock bytes, and both the written file
    // and the report have to match.
    struct Case {
        const char* name;
        std::vector<std::string> profiles;
        Args options;     // given beside the profiles
        Args equivalent;  // the same values as options alone
    };
    // In the case of two profiles and options, ide is 9000 and then 12000, so the later profile
    // gives 12000. The ids go from 9000 to 10000, and the option makes them 7000. The txds (2000)
    // and streaming_mb (64) stand only in the first profile and survive the second, so profiles
    // merge value by value and not group by group.
    const Case cases[] = {
        {"every value",
         {kEveryValue},
         {},
         {"--north",         "4000.25", "--south",        "-4000.004", "--east",         "3000",
          "--west",          "-3000.1", "--height",       "500",       "--ide",          "10000",
          "--tobj",          "1000",    "--2dfx",         "2000",      "--ids",          "20000",
          "--txds",          "5000",    "--ipl-static",   "9000",      "--ipl-dynamic",  "4000",
          "--draw-distance", "1234.5",  "--streaming-mb", "256",       "--ptr-nodes",    "60000",
          "--entry-nodes",   "3300",    "--col-models",   "4500",      "--object-nodes", "470"}},
        {"whole numbers written as fractions or with exponents",
         {R"({"ipl": {"static": 8e3, "dynamic": 2500.0}, "streaming_mb": 1.28e2, "bounds": {"north": 5e3}})"},
         {},
         {"--ipl-static", "8000", "--ipl-dynamic", "2500", "--streaming-mb", "128", "--north", "5000"}},
        {"nulls, and the keys of show that are not values holding anything",
         {R"({"file": [{"a": 1}, {"a": 2}], "size": 1, "variant": "variant2", "size_variant": true, "redirected": false,
              "bounds": {"north": 5000, "south": null}, "map": null, "nodes": {"ptr": null}, "streaming_mb": null,
              "ipl": {}})"},
         {},
         {"--north", "5000"}},
        {"a later profile over an earlier one, options over both",
         {R"({"map": {"ide": 9000, "ids": 9000, "txds": 2000}, "streaming_mb": 64})",
          R"({"map": {"ide": 12000, "ids": 10000}, "ipl": {"draw_distance": 500}})"},
         {"--ids", "7000", "--draw-distance", "600"},
         {"--ide", "12000", "--ids", "7000", "--txds", "2000", "--streaming-mb", "64", "--draw-distance", "600"}},
        {"the values the file holds are applied all the same, without --raise-only",
         {R"({"bounds": {"north": 2000, "south": -2000, "east": 1600, "west": -2400, "height": 80}})"},
         {},
         {"--north", "2000", "--south", "-2000", "--east", "1600", "--west", "-2400", "--height", "80"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Args profiles;
        for (std::size_t i = 0; i < c.profiles.size(); ++i) {
            // Numbered names, p0.json and p1.json, keep the profiles of one case apart; their
            // order in the vector is their order on the command line.
            profiles.push_back(Profile("p" + std::to_string(i) + ".json", c.profiles[i]));
        }
        std::string profileReport, optionReport;
        const auto byProfile = Written(stock_, profiles, c.options, &profileReport);
        const auto byOptions = Written(stock_, {}, c.equivalent, &optionReport);
        // Without this check two refused runs would both give empty vectors and the comparison
        // below would pass.
        EXPECT_FALSE(byProfile.empty());
        EXPECT_TRUE(byProfile == byOptions) << "the profile's file differs from the options' file";
        EXPECT_EQ(profileReport, optionReport);
    }
    // Written() works on start.exe and written.exe, so the fixture's own executable must still be
    // stock.
    EXPECT_EQ(ReadFileBytes(exe_), stock_);
}

// What `show --json` prints is a profile: applied to a stock image, it gives the values of the image it
// was printed from.
TEST_P(Profiles, ShowJsonAppliedToAStockImageGivesThatImagesValues) {
    const std::string raised = File("raised.exe");
    WriteFileBytes(raised, stock_);
    // Written in place, without --output. --ipl-dynamic, --entry-nodes and --col-models are not
    // given, so the printed profile is not just a list of values set here by hand.
    ASSERT_EQ(Set(raised, {"--north",        "4000.25", "--south",      "-3000", "--east",          "5000",
                           "--west",         "-2500.5", "--height",     "700",   "--ide",           "10000",
                           "--tobj",         "1000",    "--2dfx",       "2000",  "--ids",           "20000",
                           "--txds",         "5000",    "--ipl-static", "9000",  "--draw-distance", "1234.5",
                           "--streaming-mb", "256",     "--ptr-nodes",  "60000", "--object-nodes",  "470"})
                  .code,
              cli::kDone);
    // The second source is the untouched stock image: its own values must be accepted as a
    // profile, so each range has to include the stock value itself, as 3885 is the lowest ide
    // allowed.
    for (const std::string& source : {raised, exe_}) {
        SCOPED_TRACE(source);
        // The whole output is used, with file, size and variant still in it, so this also relies
        // on a profile ignoring those keys.
        const std::string profile = Profile("shown.json", ShowJson(source));
        const std::string copy = File("copy.exe");
        WriteFileBytes(copy, stock_);
        const SetRun run = Set(copy, {"--profile", profile});
        ASSERT_EQ(run.code, cli::kDone) << run.err;
        // Values() leaves out the path, which differs between the two files.
        EXPECT_EQ(Values(copy), Values(source));
    }
}

// With --raise-only each value is the furthest out of the current one and all given (the smallest for
// south and west): the options that write the same file name those values, and a group that would not
// change is left alone, so it is missing from them.
TEST_P(Profiles, RaiseOnlyGivesOneFileInEitherOrder) {
    // Raised before by hand beyond what the mods below need, in some values.
    const std::string start = File("raised.exe");
    // The start is already past stock in four values: ide 9000, streaming_mb 128, draw distance
    // 800 and ptr 70000. The mods then meet values both below and above their own.
    WriteFileBytes(start, stock_);
    ASSERT_EQ(
        Set(start, {"--ide", "9000", "--streaming-mb", "128", "--draw-distance", "800", "--ptr-nodes", "70000"}).code,
        cli::kDone);
    const auto raised = ReadFileBytes(start);

    // Against the raised file, ide 10000 beats 9000, while streaming_mb 64 stays below 128 and ptr
    // 60000 below 70000.
    const std::string modA = R"({"bounds": {"north": 5000, "south": -3000, "west": -2500.5},
                                 "map": {"ide": 10000, "ids": 20000}, "streaming_mb": 64, "nodes": {"ptr": 60000}})";
    // Goes further than the first mod in some values (south -6000 against -3000) and less far in
    // others (north 4000 against 5000, ide 8000 against 10000), so neither order can simply let
    // the last profile win.
    const std::string modB = R"({"bounds": {"north": 4000, "south": -6000, "east": 7000, "height": 300},
                                 "map": {"ide": 8000, "txds": 5000}, "streaming_mb": 100,
                                 "ipl": {"draw_distance": 1500}})";
    struct Case {
        const char* name;
        std::vector<std::string> profiles;
        Args options;
        Args equivalent;
        std::vector<std::string> unchanged;  // groups reported as unchanged
    };
    // With both mods, north is the larger of 5000 and 4000, and south the smaller of -3000 and
    // -6000. Streaming needs at most 100 where the file holds 128, so its group is unchanged. In
    // the second case the options lose where they are less far out: --ide 9500 gives way to 10000
    // and --south -2000 to -3000, while --streaming-mb 512 beats both 64 and the file's 128.
    const Case cases[] = {
        {"two mods",
         {modA, modB},
         {},
         {"--north", "5000", "--south", "-6000", "--east", "7000", "--west", "-2500.5", "--height", "300", "--ide",
          "10000", "--ids", "20000", "--txds", "5000", "--draw-distance", "1500"},
         {"streaming", "nodes"}},
        {"options take part like profiles",
         {modA},
         {"--ide", "9500", "--streaming-mb", "512", "--ipl-static", "7000", "--south", "-2000"},
         {"--north", "5000", "--south", "-3000", "--west", "-2500.5", "--ide", "10000", "--ids", "20000",
          "--streaming-mb", "512"},
         {"ipl", "nodes"}},
        {"values the file already holds leave their groups alone",
         {R"({"bounds": {"north": 2000, "south": -2000, "height": 80}, "map": {"ide": 9000},
              "ipl": {"draw_distance": 300}, "streaming_mb": 200})"},
         {},
         {"--streaming-mb", "200"},
         {"bounds", "map", "ipl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Args profiles;
        for (std::size_t i = 0; i < c.profiles.size(); ++i) {
            profiles.push_back(Profile("mod" + std::to_string(i) + ".json", c.profiles[i]));
        }
        Args options = c.options;
        // Written() appends the profiles after this, so --raise-only has to hold for profiles that
        // follow it on the command line.
        options.push_back("--raise-only");
        std::string forward, backward, expectedReport;
        const auto inOrder = Written(raised, profiles, options, &forward);
        // The reverse iterators build the same list of profile paths back to front; everything
        // else stays the same.
        const auto reversed = Written(raised, Args(profiles.rbegin(), profiles.rend()), options, &backward);
        // Runs without --raise-only, so the named values are written exactly as given. A group
        // that --raise-only must leave alone is not named in them, and its bytes have to match the
        // raised file's.
        const auto expected = Written(raised, {}, c.equivalent, &expectedReport);
        EXPECT_FALSE(inOrder.empty());
        EXPECT_TRUE(inOrder == reversed) << "the order of the profiles changed the file";
        EXPECT_TRUE(inOrder == expected) << "not the furthest-out values";
        EXPECT_EQ(forward, backward);
        for (const std::string& group : c.unchanged) {
            // Searching one report is enough, as the check above holds the two equal.
            EXPECT_NE(forward.find(group + ": unchanged\n"), std::string::npos) << forward;
        }
    }
}

// Mods installed one at a time, in either order, end with the same values; a lower value never
// undoes what another mod raised.
TEST_P(Profiles, RaiseOnlyOneModAtATimeInEitherOrder) {
    // Each mod is further out in one shared value: the first in ide (10000 against 8000), the
    // second in streaming_mb (512 against 256). Each also brings values the other lacks.
    const Args mods{Profile("a.json", R"({"map": {"ide": 10000, "ids": 20000}, "streaming_mb": 256})"),
                    Profile("b.json", R"({"map": {"ide": 8000, "txds": 5000}, "streaming_mb": 512,
                                          "bounds": {"south": -5000}})")};
    const std::string first = File("first.exe");
    const std::string second = File("second.exe");
    WriteFileBytes(first, stock_);
    WriteFileBytes(second, stock_);
    // Every run writes in place, so the second mod meets what the first one left. With two mods,
    // `first` takes indexes 0 and 1 and `second` takes 1 and 0. In `second` ide goes to 8000 and
    // then 10000, and streaming_mb stays at 512 when 256 comes after it.
    for (std::size_t i = 0; i < mods.size(); ++i) {
        ASSERT_EQ(Set(first, {"--profile", mods[i], "--raise-only"}).code, cli::kDone);
        ASSERT_EQ(Set(second, {"--profile", mods[mods.size() - 1 - i], "--raise-only"}).code, cli::kDone);
    }
    const Json values = Values(first);
    EXPECT_EQ(values, Values(second));
    // Equal values alone would also pass if neither mod had been applied, so the expected maxima
    // are checked by number.
    EXPECT_EQ(values["map"]["ide"], 10000);
    EXPECT_EQ(values["map"]["txds"], 5000);
    EXPECT_EQ(values["streaming_mb"], 512);
}

// Applied a second time, nothing changes and no file is written: not the executable, not --output, not
// --backup; with --fit-paths the file is written as usual.
TEST_P(Profiles, ASecondApplicationChangesNothing) {
    // The second profile goes beyond the first in both its values: south -9000 against -4000.004
    // and streaming_mb 512 against 256. The file must end up holding those, or the later runs
    // would find something to raise.
    const Args twice{"--profile", Profile("a.json", kEveryValue), "--profile",
                     Profile("b.json", R"({"bounds": {"south": -9000}, "streaming_mb": 512})"), "--raise-only"};
    Args first = twice;
    // Only the first run is given this backup name. The later ones use again.bak and again.exe,
    // which must never appear.
    first.insert(first.end(), {"--backup", File("first.bak")});
    const SetRun applied = Set(exe_, first);
    ASSERT_EQ(applied.code, cli::kDone) << applied.err;
    const auto once = ReadFileBytes(exe_);
    // Makes sure the first run changed something; otherwise "nothing to change" afterwards would
    // prove little.
    ASSERT_NE(once, stock_);

    const std::string unchanged =
        "bounds: unchanged\nmap: unchanged\nipl: unchanged\nstreaming: unchanged\nnodes: unchanged\n";
    // Taken after the first run, so first.bak and both profiles are part of the expected set.
    const std::set<std::string> names = Names();
    // The last two entries add options that lie inside what the file holds by now: south -8000
    // against -9000, north 2000 against 4000.25, and ide 3885 against 10000. Under --raise-only
    // they must not pull a value back.
    for (const Args& more : {Args{}, Args{"--backup", File("again.bak")}, Args{"--output", File("again.exe")},
                             Args{"--dry-run"}, Args{"--south", "-8000"}, Args{"--north", "2000", "--ide", "3885"}}) {
        SCOPED_TRACE(more.empty() ? "in place" : more.front());
        Args args = twice;
        args.insert(args.end(), more.begin(), more.end());
        const SetRun again = Set(exe_, args);
        EXPECT_EQ(again.code, cli::kDone) << again.err;
        // The whole output is compared, so a line saying that something was written, or an extra
        // one for --dry-run, would fail here.
        EXPECT_EQ(again.out, unchanged + "nothing to change\n");
        EXPECT_EQ(ReadFileBytes(exe_), once);
        EXPECT_EQ(Names(), names);
    }

    const std::string paths = File("paths.ipl");
    std::ofstream(paths, std::ios::binary) << test::kSamplePaths;
    // The limits are the same as before and need no change. Only the request to fit the paths
    // makes this run write, so the shortcut for an unchanged file must not apply to it.
    Args withPaths = twice;
    withPaths.insert(withPaths.end(), {"--fit-paths", paths, "--paths-backup", File("paths.bak")});
    const SetRun fitted = Set(exe_, withPaths);
    EXPECT_EQ(fitted.code, cli::kDone) << fitted.err;
    EXPECT_EQ(fitted.out.find("nothing to change"), std::string::npos) << fitted.out;
    EXPECT_NE(fitted.out.find("written to " + exe_), std::string::npos) << fitted.out;
    // Although no limit moved, the executable's bytes must differ from those of the first run.
    EXPECT_NE(ReadFileBytes(exe_), once);
}

TEST_P(Profiles, RefusalsWriteNothing) {
    const std::string good = Profile("good.json", R"({"map": {"ide": 10000}})");
    // `message` holds fragments that must all occur in the error text, so the wording between them
    // is free to change. `more` is placed after the bad profile on the command line.
    struct Case {
        const char* profile;  // the text of bad.json, or nullptr for no such file
        Args more;            // beside --profile bad.json
        int exitCode;
        std::vector<std::string> message;  // parts of the message
    };
    // Text or values that are refused give exit code 1, and a profile that cannot be read gives 2.
    // Several cases put an acceptable value beside the bad one, such as ide 10000 next to an
    // unknown key, so applying values before the whole profile is checked would change the
    // executable. Range cases sit just outside the edge: 3884 where 3885 is the lowest, 6999 where
    // 7000 is.
    const Case cases[] = {
        {"{\"map\": {\"ide\": 10000}", {}, 1, {"bad.json", "not JSON"}},
        {"", {}, 1, {"bad.json", "not JSON"}},
        {"{\"map\": {\"ide\": 10000}} {}", {}, 1, {"bad.json", "not JSON"}},
        {"[{\"map\": {\"ide\": 10000}}]", {}, 1, {"bad.json", "not one JSON object"}},
        {"10000", {}, 1, {"bad.json", "not one JSON object"}},
        {R"({"map": {"ide": 10000}, "streaming": 64})", {}, 1, {"bad.json", "unknown key \"streaming\""}},
        {R"({"bounds": {"north": 4000, "up": 4000}})", {}, 1, {"bad.json", "unknown key \"up\" in bounds"}},
        {R"({"nodes": {"ptr": 60000, "file": "x"}})", {}, 1, {"bad.json", "unknown key \"file\" in nodes"}},
        {R"({"map": {"ide": "10000"}})", {}, 1, {"bad.json", "map.ide: a string where a number belongs"}},
        {R"({"streaming_mb": true})", {}, 1, {"bad.json", "streaming_mb: a boolean where a number belongs"}},
        {R"({"nodes": {"ptr": [60000]}})", {}, 1, {"bad.json", "nodes.ptr: an array where a number belongs"}},
        {R"({"streaming_mb": {"mb": 64}})", {}, 1, {"bad.json", "streaming_mb: an object where a number belongs"}},
        {R"({"ipl": 9000})", {}, 1, {"bad.json", "ipl: a number where an object belongs"}},
        {R"({"bounds": "large"})", {}, 1, {"bad.json", "bounds: a string where an object belongs"}},
        {R"({"map": {"ide": 10000.5}})", {}, 1, {"bad.json", "map.ide: 10000.5 is not a whole number"}},
        {R"({"nodes": {"col": 3000000000}})", {}, 1, {"bad.json", "nodes.col: 3000000000 is outside the 32-bit"}},
        {R"({"nodes": {"col": -3e9}})", {}, 1, {"bad.json", "nodes.col", "outside the 32-bit"}},
        {R"({"map": {"ide": 1e400}})", {}, 1, {"bad.json", "number overflow"}},
        {R"({"map": {"ide": 3884}})", {}, 1, {"bad.json", "map.ide: 3884 is out of range (3885 .. 32768)"}},
        {R"({"bounds": {"north": 1999.99}})", {}, 1, {"bad.json", "bounds.north: 1999.99 is out of range"}},
        {R"({"bounds": {"west": 1e300}})", {}, 1, {"bad.json", "bounds.west", "out of range"}},
        {R"({"ipl": {"static": 6999}})", {}, 1, {"bad.json", "ipl.static: 6999 is out of range (7000 or more)"}},
        {R"({"map": {"ide": 10000, "ide": 12000}})", {}, 1, {"bad.json", "\"ide\" appears twice"}},
        {R"({"map": {"ide": 10000}, "nodes": {"ptr": 60000, "ptr": 60000}})", {}, 1, {"\"ptr\" appears twice"}},
        // Checked even where the value would not be used.
        {R"({"map": {"ide": 100}})", {"--raise-only"}, 1, {"bad.json", "map.ide: 100 is out of range"}},
        {R"({"map": {"ide": 100}})", {"--ide", "10000"}, 1, {"bad.json", "map.ide"}},
        {R"({"streaming_mb": 44})", {"--profile", good}, 1, {"bad.json", "streaming_mb: 44"}},
        // An option checked even where --raise-only would not use it, with its group's message.
        {R"({"streaming_mb": 64})", {"--raise-only", "--streaming-mb", "44"}, 1, {"streaming: 44: Can't allocate"}},
        {R"({"streaming_mb": 64})", {"--raise-only", "--ipl-static", "abc"}, 1, {"ipl: abc: Value invalid"}},
        {R"({"streaming_mb": 64})", {"--raise-only", "--ide", "100"}, 1, {"One or more limits are invalid"}},
        // No value at all.
        {"{}", {}, 1, {"give at least one value"}},
        {R"({"file": "gta-vc.exe", "bounds": null, "map": {"ide": null}})",
         {"--raise-only"},
         1,
         {"give at least one value"}},
        {nullptr, {}, 2, {"cannot read", "bad.json", "(--profile)"}},
        {nullptr, {"--profile", good}, 2, {"cannot read", "bad.json", "(--profile)"}},
    };
    const std::string bad = File("bad.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile ? c.profile : "(no file)");
        // Clears the text of the previous case, so that a null `profile` really means there is no
        // such file.
        fs::remove(bad);
        if (c.profile) Profile("bad.json", c.profile);
        // Taken once bad.json is in place, so the file the test wrote itself does not count as a
        // change.
        const std::set<std::string> names = Names();
        // Each refusal is tried once in place with a backup and once with a separate output file;
        // neither the backup nor the output may be left behind.
        for (const Args& out : {Args{"--backup", File("gta-vc.bak")}, Args{"--output", File("new.exe")}}) {
            Args args{"--profile", bad};
            args.insert(args.end(), c.more.begin(), c.more.end());
            args.insert(args.end(), out.begin(), out.end());
            const SetRun run = Set(exe_, args);
            EXPECT_EQ(run.code, c.exitCode) << run.err;
            // A refused run must not print part of a report before it fails.
            EXPECT_TRUE(run.out.empty()) << run.out;
            for (const std::string& part : c.message) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
            EXPECT_EQ(ReadFileBytes(exe_), stock_);
            EXPECT_EQ(Names(), names);
        }
    }
    // Nesting without end is refused, not followed down the stack (under an ignored key, where any value
    // is allowed, and where a number belongs).
    for (const std::string& wrapper : {std::string("file"), std::string("map\": {\"ide")}) {
        // The second wrapper closes its own quotes and opens an inner object, so the text begins
        // {"map": {"ide": and the nesting stands where a number belongs.
        std::string deep = "{\"" + wrapper + "\": ";
        // Each turn opens an object and an array, two levels, so 100000 turns make 200000 levels
        // against the 64 allowed. A reader that calls itself once per level could exhaust the
        // stack on this.
        for (int i = 0; i < 100000; ++i) deep += "{\"a\": [";
        deep += "1";
        for (int i = 0; i < 100000; ++i) deep += "]}";
        // Closes the inner object that only the map wrapper opened. The brackets then balance in
        // both cases, and the text is refused for its depth and not for being cut short.
        deep += wrapper == "file" ? "" : "}";
        // Adds a valid streaming_mb after the nested part, which must not be applied either.
        const SetRun run = Set(exe_, {"--profile", Profile("deep.json", deep + R"(, "streaming_mb": 64})")});
        EXPECT_EQ(run.code, cli::kBadUsage);
        EXPECT_NE(run.err.find("deep.json: nested more than 64 levels deep"), std::string::npos) << run.err;
        EXPECT_EQ(ReadFileBytes(exe_), stock_);
    }
    // A folder is not a profile either.
    const SetRun folder = Set(exe_, {"--profile", dir_.path().string()});
    // A folder counts as a file that cannot be read, not as bad JSON, so the code differs from
    // that of the nested profile above.
    EXPECT_EQ(folder.code, cli::kFileError);
    EXPECT_EQ(ReadFileBytes(exe_), stock_);
}

// The sample profile of docs/ is one `set` accepts, and its values are those the documentation gives.
TEST(ProfileDocs, TheSampleProfileIsAccepted) {
    test::TempDir dir;
    const std::string exe = (dir / "gta-vc.exe").string();
    WriteFileBytes(exe, test::BuildStockImage());
    // Starts from stock with --raise-only, so the comparison below also fails if the sample gives
    // a value less far out than the stock one.
    const SetRun run = test::RunSet(DefaultFileOps(), {exe, "--profile", QUINDLE_SAMPLE_PROFILE, "--raise-only"});
    ASSERT_EQ(run.code, cli::kDone) << run.err;
    std::ostringstream out, err;
    ASSERT_EQ(cli::RunShow(exe, true, out, err), cli::kDone);
    const Json values = Json::parse(out.str());
    const Json sample = Json::parse(std::ifstream(QUINDLE_SAMPLE_PROFILE));
    // An empty object would pass the loop below without a single comparison.
    ASSERT_FALSE(sample.empty());
    for (const auto& [key, value] : sample.items()) {
        // A key that holds no object is a value of its own, like streaming_mb, and is compared
        // directly; groups such as map are compared number by number.
        if (!value.is_object()) {
            EXPECT_EQ(values[key], value) << key;
            continue;
        }
        // Only keys the sample names are compared, so the sample need not list every limit.
        for (const auto& [inner, number] : value.items()) EXPECT_EQ(values[key][inner], number) << key << "." << inner;
    }
}

// The command line itself: --profile repeats, may come before EXE, and the help tells of both options.
TEST(ProfileCommandLine, RepeatedProfilesAndHelp) {
    test::TempDir dir;
    const std::string exe = (dir / "gta-vc.exe").string();
    const std::string a = (dir / "a.json").string();
    const std::string b = (dir / "b.json").string();
    WriteFileBytes(exe, test::BuildStockImage());
    std::ofstream(a) << R"({"streaming_mb": 256})";
    std::ofstream(b) << R"({"streaming_mb": 128})";
    // One profile stands before the executable and one after it, so the path must not be taken for
    // a profile. The last profile gives 128 and the first 256; finding 256 below shows that
    // --raise-only keeps the larger value and that the earlier profile was not dropped.
    const test::ProcessResult run = test::RunCli({"set", "--profile", a, exe, "--profile", b, "--raise-only"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Json::parse(test::RunCli({"show", exe, "--json"}).out)["streaming_mb"], 256);
    // --profile as the last argument has no file name after it, which must be refused with exit
    // code 1.
    EXPECT_EQ(test::RunCli({"set", exe, "--profile"}).exitCode, 1);

    const test::ProcessResult help = test::RunCli({"set", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The help has to quote "nothing to change" as the command prints it, so a change to that
    // message must be made in both places.
    for (const char* part : {"--profile", "--raise-only", "docs/profiles.md", "nothing to change"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
}

}  // namespace
}  // namespace quindle
