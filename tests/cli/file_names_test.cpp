// File names beyond ASCII on the command line: the program finds the file, writes under the names
// given and reports the path exactly as it was given. On Windows the test starts the program with
// a wide command line, as a Windows shell does.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>

#include "io/path_text.h"
#include "support/image_builder.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

using test::ProcessResult;
using test::ReadFileBytes;
using test::RunCli;
using test::WriteFileBytes;

class CliFileNames : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(folder_);
        stock_ = test::BuildStockImage(Variant::Variant2);
        WriteFileBytes(dir_ / "gta-vc.exe", stock_);
        WriteFileBytes(PathFromUtf8(exe_), stock_);
    }
    std::string Inside(const std::string& name) const { return PathToUtf8(folder_ / PathFromUtf8(name)); }

    test::TempDir dir_;
    std::filesystem::path folder_ = dir_.path() / PathFromUtf8("Vice City \xC3\xA4\xC3\xB8");  // "Vice City äø"
    std::string exe_ = Inside("gta-vc \xE6\x97\xA5\xE6\x9C\xAC.exe");                          // "gta-vc 日本.exe"
    std::vector<std::uint8_t> stock_;
};

TEST_F(CliFileNames, ShowReadsTheFileAndReportsThePathAsGiven) {
    const ProcessResult plain = RunCli({"show", PathToUtf8(dir_ / "gta-vc.exe"), "--json"});
    const ProcessResult named = RunCli({"show", exe_, "--json"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_EQ(named.exitCode, 0) << named.err;
    auto json = nlohmann::json::parse(named.out);
    EXPECT_EQ(json["file"], exe_);
    json["file"] = PathToUtf8(dir_ / "gta-vc.exe");
    EXPECT_EQ(json, nlohmann::json::parse(plain.out));

    const ProcessResult text = RunCli({"show", exe_});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("file:        " + exe_ + "\n"), std::string::npos) << text.out;
}

TEST_F(CliFileNames, SetWritesTheOutputAndTheBackupUnderTheirNames) {
    const std::string output = Inside("neu-\xC3\x9F.exe");              // "neu-ß.exe"
    const std::string backup = Inside("\xD0\xB7\xD0\xB0\xD0\xBF.bak");  // "зап.bak"
    const ProcessResult r = RunCli({"set", exe_, "--north", "4000", "--output", output, "--backup", backup});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("written to " + output + " (backup: " + backup + ")"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFileBytes(PathFromUtf8(backup)), stock_);
    EXPECT_EQ(ReadFileBytes(PathFromUtf8(exe_)), stock_);
    EXPECT_NE(ReadFileBytes(PathFromUtf8(output)), stock_);

    const ProcessResult inPlace = RunCli({"set", exe_, "--north", "4000"});
    ASSERT_EQ(inPlace.exitCode, 0) << inPlace.err;
    EXPECT_EQ(ReadFileBytes(PathFromUtf8(exe_)), ReadFileBytes(PathFromUtf8(output)));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 3);
}

// Each name reaches the program as one argument, unchanged: the ones a Windows command line has to
// quote (blanks, quotes, backslashes before a quote or at the end) included.
TEST_F(CliFileNames, AMissingFileIsNamedInTheMessage) {
    for (const std::string& missing : {Inside("fehlt-\xC3\xBC.exe"),  // "fehlt-ü.exe"
                                       Inside("two  blanks.exe"), std::string("a \"quoted\" name"),
                                       std::string("back\\\"slash\\"), std::string("end\\\\")}) {
        SCOPED_TRACE(missing);
        const ProcessResult r = RunCli({"show", missing});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("cannot read " + missing + ": "), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace quindle
