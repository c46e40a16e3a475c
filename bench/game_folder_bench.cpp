// Reading a game-sized folder (60 IDE and 60 IPL files holding 30,000 definitions and 60,000
// placements, an archive directory of 6,000 entries; quindle-build-game-folder writes it) against
// its floor, reading the same files' bytes once: in this process, from memory, and as whole
// processes (`quindle-cli needs FOLDER --json` against `cat` of the files), as a user meets it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "against_floor.h"
#include "gamedata/game_folder.h"
#include "io/file_io.h"
#include "support/game_folder_builder.h"
#include "support/game_sized_folder.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace quindle::bench {

namespace {

struct GameSizedFolder {
    test::TempDir dir;
    std::vector<std::filesystem::path> files;

    GameSizedFolder() {
        test::WriteGameSizedFolder(dir.path());
        files = test::GameSizedFolderFiles(dir.path());
    }
};

const GameSizedFolder& Folder() {
    static const GameSizedFolder folder;
    return folder;
}

void ReadEachFileOnce(const GameSizedFolder& folder) {
    std::vector<std::uint8_t> bytes;
    for (const auto& file : folder.files) benchmark::DoNotOptimize(ReadWholeFile(file, bytes));
}

}  // namespace

static void BM_ReadGameFolder(benchmark::State& state) {
    const GameSizedFolder& folder = Folder();
    RunAgainstFloor(
        state, [&] { benchmark::DoNotOptimize(ReadGameFolder(folder.dir.path())); }, [&] { ReadEachFileOnce(folder); });
}
BENCHMARK(BM_ReadGameFolder)->Unit(benchmark::kMillisecond);

// The same files already in memory, against the same floor: the reading's own share.
static void BM_ReadGameFolderInMemory(benchmark::State& state) {
    const GameSizedFolder& folder = Folder();
    test::FilesInMemory files;
    for (const auto& file : folder.files) {
        std::vector<std::uint8_t> bytes;
        ReadWholeFile(file, bytes);
        files.Add(file.lexically_relative(folder.dir.path()).generic_string(), std::string(bytes.begin(), bytes.end()));
    }
    RunAgainstFloor(
        state, [&] { benchmark::DoNotOptimize(ReadGameFolder(files)); }, [&] { ReadEachFileOnce(folder); });
}
BENCHMARK(BM_ReadGameFolderInMemory)->Unit(benchmark::kMillisecond);

#ifndef _WIN32
// The command as a whole process against `cat` of the same files as a whole process (both with
// their output written to a file, as the process runner does).
static void BM_NeedsCommandAgainstCat(benchmark::State& state) {
    const GameSizedFolder& folder = Folder();
    std::vector<std::string> catArgs;
    for (const auto& file : folder.files) catArgs.push_back(file.string());
    RunAgainstFloor(
        state,
        [&] {
            benchmark::DoNotOptimize(
                test::RunProcess(QUINDLE_CLI_PATH, {"needs", folder.dir.path().string(), "--json"}));
        },
        [&] { benchmark::DoNotOptimize(test::RunProcess("/bin/cat", catArgs)); });
}
BENCHMARK(BM_NeedsCommandAgainstCat)->Unit(benchmark::kMillisecond);
#endif

}  // namespace quindle::bench
