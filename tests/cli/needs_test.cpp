// `quindle-cli needs FOLDER`: the table, the JSON object, the profile it writes and `set` applies
// (raising exactly what falls short, then nothing), and the exit codes of its faults.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "cli/exit_codes.h"
#include "support/game_folder_builder.h"
#include "support/image_builder.h"
#include "support/layouts.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using test::RunCli;

// A mod that needs more IDs than the game has and places objects beyond its east and south bounds.
void WriteMod(const fs::path& folder) {
    test::GameFolderBuilder(folder)
        .File("data/gta_vc.dat", "IDE DATA\\MAPS\\MOD.IDE\r\nIPL DATA\\MAPS\\MOD.IPL\r\n")
        .File("data/maps/mod.ide", "objs\n100, box, boxtxd, 1, 100, 0\n8000, tower, towertxd, 1, 300, 0\nend\n")
        .File("data/maps/mod.ipl",
              "inst\n100, box, 0, 3000, -2600, 10, 1, 1, 1, 0, 0, 0, 1\n8000, tower, -100, 50, 5, 1, 1, 1, 0, 0, 0, "
              "1\nend\n")
        .File("data/object.dat", "box\n")
        .Directory("models/gta3.dir", {"generic.txd"});
}

// ASCII letters in lower case: a file's name in a message is as listed where the system finds
// names in any letter case (Windows), as the folder holds it elsewhere.
std::string Lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

using NeedsRoundTrip = test::InLayouts;

TEST_P(NeedsRoundTrip, TheProfileRaisesExactlyWhatFallsShortThenNothing) {
    test::TempDir dir;
    WriteMod(dir.path());
    const fs::path exe = dir / "gta-vc.exe";
    test::WriteFileBytes(exe, test::BuildStockImage(variant(), length()));
    const std::string profile = (dir / "needs.json").string();

    const auto needs = RunCli({"needs", dir.path().string(), "--json", "--profile-out", profile});
    ASSERT_EQ(needs.exitCode, cli::kDone) << needs.err;
    const Json json = Json::parse(needs.out);
    EXPECT_EQ(json["needs"]["map"]["ids"], 8001);
    EXPECT_EQ(json["needs"]["bounds"]["east"], 3100.0);
    EXPECT_EQ(json["needs"]["bounds"]["south"], -2700.0);
    EXPECT_EQ(json["needs"]["ipl"]["dynamic"], 1);
    EXPECT_EQ(json["profile"]["map"]["ide"], 3885);  // the stock value: nothing less applies
    EXPECT_EQ(json["counts"]["inst"], 2);
    EXPECT_EQ(json["executable"]["variant"], VariantName(variant()));
    EXPECT_EQ(Json::parse(test::ReadFileBytes(profile)), json["profile"]);

    const auto raised = RunCli({"set", exe.string(), "--profile", profile, "--raise-only"});
    ASSERT_EQ(raised.exitCode, cli::kDone) << raised.err;
    EXPECT_NE(raised.out.find("bounds: "), std::string::npos) << raised.out;
    EXPECT_NE(raised.out.find("map: "), std::string::npos) << raised.out;
    EXPECT_NE(raised.out.find("ipl: unchanged"), std::string::npos) << raised.out;
    const Json shown = Json::parse(RunCli({"show", exe.string(), "--json"}).out);
    EXPECT_EQ(shown["map"]["ids"], 8001);
    EXPECT_EQ(shown["map"]["ide"], 3885);
    EXPECT_GE(shown["bounds"]["east"].get<double>(), 3100.0);

    const auto again = RunCli({"set", exe.string(), "--profile", profile, "--raise-only"});
    ASSERT_EQ(again.exitCode, cli::kDone) << again.err;
    EXPECT_NE(again.out.find("nothing to change"), std::string::npos) << again.out;

    const auto table = RunCli({"needs", dir.path().string()});
    ASSERT_EQ(table.exitCode, cli::kDone) << table.err;
    EXPECT_EQ(table.out.find("raise"), std::string::npos) << table.out;
}

INSTANTIATE_TEST_SUITE_P(Layouts, NeedsRoundTrip, ::testing::ValuesIn(test::kLayouts), test::LayoutName());

TEST(Needs, TheTableSaysWhatFallsShort) {
    test::TempDir dir;
    WriteMod(dir.path());
    test::WriteFileBytes(dir / "gta-vc.exe", test::BuildStockImage());
    const auto r = RunCli({"needs", dir.path().string()});
    ASSERT_EQ(r.exitCode, cli::kDone) << r.err;
    for (const char* line :
         {"ID numbers                    8001      6500      6500      raise",
          "IDE object definitions        10        3885      3885      ok", "streaming memory in MB        -"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
    EXPECT_NE(r.out.find("warnings:\n  data/default.dat: missing: read as empty\n"), std::string::npos) << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(Needs, ANeedBeyondWhatSetAcceptsIsSaid) {
    test::TempDir dir;
    WriteMod(dir.path());
    test::GameFolderBuilder(dir.path()).File("data/maps/mod.ide", "objs\n40000, huge, hugetxd, 0\nend\n");
    const auto r = RunCli({"needs", dir.path().string()});
    ASSERT_EQ(r.exitCode, cli::kDone) << r.err;
    const auto line = r.out.find("ID numbers");
    ASSERT_NE(line, std::string::npos) << r.out;
    std::string idLine = r.out.substr(line, r.out.find('\n', line) - line);
    if (idLine.ends_with('\r')) idLine.pop_back();  // Windows line ends
    EXPECT_NE(idLine.find("40001"), std::string::npos) << idLine;
    EXPECT_TRUE(idLine.ends_with("beyond what can be set")) << idLine;
    EXPECT_NE(r.out.find("executable:  none"), std::string::npos) << r.out;
}

TEST(Needs, FaultsExitAsTheContractSaysAndWriteNoProfile) {
    test::TempDir dir;
    const fs::path game = dir / "game";
    const std::string profile = (dir / "p.json").string();
    const auto run = [&](std::vector<std::string> more) {
        std::vector<std::string> args{"needs", game.string(), "--profile-out", profile};
        args.insert(args.end(), more.begin(), more.end());
        return RunCli(args);
    };
    EXPECT_EQ(run({}).exitCode, cli::kFileError) << "no folder";
    WriteMod(game);
    test::GameFolderBuilder(game).File("data/maps/mod.ide", "objs\n99999999999, box, boxtxd, 0\nend\n");
    const auto bad = run({});
    EXPECT_EQ(bad.exitCode, cli::kFileError);
    // The file as the folder holds it (as listed, where the system finds names in any letter case).
    EXPECT_NE(Lowered(bad.err).find("mod.ide: line 2: the integer 99999999999 lies beyond 32 bits"), std::string::npos)
        << bad.err;
    EXPECT_FALSE(fs::exists(profile));

    WriteMod(game);
    test::WriteFileBytes(game / "gta-vc.exe", std::vector<std::uint8_t>{'M', 'Z', 0, 0});
    EXPECT_EQ(run({}).exitCode, cli::kNotSupported);
    EXPECT_EQ(run({"--exe", (dir / "none.exe").string()}).exitCode, cli::kFileError);
    EXPECT_EQ(RunCli({"needs"}).exitCode, cli::kBadUsage);
}

// The limits no setting raises, and the warnings: lines in the table (alike warnings summed up past
// the first few), objects in JSON (every warning, with its file and line).
TEST(Needs, FixedLimitsAndWarningsInTheTableAndTheJson) {
    test::TempDir dir;
    WriteMod(dir.path());
    std::string cars = "objs\n100, box, boxtxd, 1\nend\ncars\n";
    for (int i = 0; i < 111; ++i) cars += std::to_string(300 + i) + ", car" + std::to_string(i) + ", cartxd\n";
    std::string ipl = "inst\n";
    for (int i = 0; i < 5; ++i) ipl += "4242, ghost, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1\n";
    test::GameFolderBuilder(dir.path())
        .File("data/default.dat", "")
        .File("data/maps/mod.ide", cars + "end\n")
        .File("data/maps/mod.ipl", ipl);

    const auto table = RunCli({"needs", dir.path().string()});
    ASSERT_EQ(table.exitCode, cli::kDone) << table.err;
    std::string out = table.out;
    std::erase(out, '\r');
    for (const char* line :
         {"fixed limit                   need      limit",
          "vehicle models                111       110       over: no setting raises it\n",
          "ped models                    0         130       ok\n",
          "  DATA\\MAPS\\MOD.IPL: line 2: ID 4242 is not defined here: the placement places nothing\n"
          "  DATA\\MAPS\\MOD.IPL: line 3: ID 4242 is not defined here: the placement places nothing\n"
          "  DATA\\MAPS\\MOD.IPL: line 4: ID 4242 is not defined here: the placement places nothing\n"
          "  and 2 more like it\n"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }

    const auto json = RunCli({"needs", dir.path().string(), "--json"});
    ASSERT_EQ(json.exitCode, cli::kDone) << json.err;
    const Json parsed = Json::parse(json.out);
    EXPECT_EQ(parsed["fixed"]["cars"], (Json{{"need", 111}, {"limit", 110}}));
    EXPECT_EQ(parsed["fixed"]["archives"], (Json{{"need", 1}, {"limit", 8}}));
    EXPECT_EQ(parsed["fixed"].size(), 8u);
    ASSERT_EQ(parsed["warnings"].size(), 5u);
    EXPECT_EQ(parsed["warnings"][4], (Json{{"file", "DATA\\MAPS\\MOD.IPL"},
                                           {"line", 6},
                                           {"text", "ID 4242 is not defined here: the placement places nothing"}}));
    EXPECT_FALSE(parsed["profile"].contains("fixed"));
}

// A listed name that is a folder is an error naming it; so is one that is a pipe, which must not
// keep the command waiting for a writer, and a file larger than the game can load.
TEST(Needs, AListedNameThatIsNoRegularFileExitsWithItsName) {
    test::TempDir dir;
    WriteMod(dir.path());
    const fs::path listed = dir / "data" / "maps" / "mod.ipl";
    std::vector<std::pair<const char*, std::function<void()>>> kinds = {
        {"a folder", [&] { fs::create_directory(listed); }}};
#ifndef _WIN32
    kinds.emplace_back("a pipe", [&] { ASSERT_EQ(::mkfifo(listed.c_str(), 0600), 0); });
    kinds.emplace_back("a 40 GB sparse file", [&] {
        test::WriteFileBytes(listed, {});
        fs::resize_file(listed, std::uintmax_t{40} << 30);
    });
#endif
    for (const auto& [what, make] : kinds) {
        SCOPED_TRACE(what);
        fs::remove_all(listed);
        make();
        const auto r = RunCli({"needs", dir.path().string(), "--profile-out", (dir / "p.json").string()});
        EXPECT_EQ(r.exitCode, cli::kFileError);
        // Named as the folder holds it, or as listed where the system finds names in any letter case.
        EXPECT_NE(Lowered(r.err).find(Lowered(listed.string())), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "p.json"));
    }
}

}  // namespace
}  // namespace quindle
