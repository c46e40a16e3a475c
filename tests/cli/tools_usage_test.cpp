// The small programs that write made-up files take --help and -h for what they are: they print
// their usage and make no file of that name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_process.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

TEST(TestTools, PrintTheirUsageInsteadOfWritingAFileNamedLikeTheOption) {
    test::TempDir dir;
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    for (const char* tool : {QUINDLE_BUILD_IMAGE_PATH, QUINDLE_BUILD_PATHS_PATH, QUINDLE_BUILD_GAME_FOLDER_PATH}) {
        for (const char* option : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(tool) + " " + option);
            const test::ProcessResult r = test::RunProcess(tool, {option});
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.out.rfind("usage: ", 0), 0u) << r.out;
            EXPECT_FALSE(std::filesystem::exists(dir.path() / option));
        }
    }
    std::filesystem::current_path(saved);
}

}  // namespace
}  // namespace quindle
