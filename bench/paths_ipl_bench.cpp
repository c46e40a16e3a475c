// Fitting a paths.ipl of the game's own size (1,171,556 bytes, some 40,000 lines, nearly all of
// them node lines) against what it costs merely to read the file and write it back once.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/paths_ipl.h"
#include "support/temp_dir.h"

namespace {

using namespace quindle;

constexpr std::size_t kGameFileSize = 1'171'556;

// Pedestrian and car paths of 12 node lines each, written as compactly as the game's own file
// (about 30 bytes a line, coordinates relative to their object); a closing comment pads the file
// to the game's size exactly.
std::vector<std::uint8_t> GamePathsFile() {
    std::mt19937 random(1171556);
    const auto coordinate = [&](int range) { return std::to_string(static_cast<int>(random() % (2 * range)) - range); };
    std::string text = "#16.00000\r\npath\r\n";
    const std::string closing = "end\r\n";
    for (int path = 0;; ++path) {
        std::string group = path % 3 == 0 ? "car, 12, -1\r\n" : "ped, 12, -1\r\n";
        for (int node = 0; node < 12; ++node) {
            group += "\t1," + std::to_string(node == 0 ? -1 : node - 1) + ",0," + coordinate(300) + "," +
                     coordinate(300) + "," + coordinate(30) + ",0,1,1,0,0,1\r\n";
        }
        if (text.size() + group.size() + closing.size() + 8 > kGameFileSize) break;
        text += group;
    }
    text += closing;
    text += "# " + std::string(kGameFileSize - text.size() - 4, '-') + "\r\n";
    return {text.begin(), text.end()};
}

const std::vector<std::uint8_t>& File() {
    static const std::vector<std::uint8_t> file = GamePathsFile();
    return file;
}

void Describe(benchmark::State& state) {
    state.counters["bytes"] = static_cast<double>(File().size());
    state.counters["lines"] = static_cast<double>(SplitPathLines(File()).size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File().size()));
}

// The rescaling alone, in memory: a world of extent 8000, so every coordinate is rewritten.
void BM_FitPathLines(benchmark::State& state) {
    for (auto _ : state) {
        PathsFit fit = FitPathLines(File(), 0.0625f, 8000, '.');
        benchmark::DoNotOptimize(fit.bytes.data());
    }
    Describe(state);
}
BENCHMARK(BM_FitPathLines)->Unit(benchmark::kMillisecond);

// The yardstick: read the file and write it back once, atomically and synced as every write is.
void BM_ReadAndWriteOnce(benchmark::State& state) {
    testing::TempDir dir;
    const auto path = dir / "paths.ipl";
    testing::WriteFileBytes(path, File());
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes;
        ReadWholeFile(path, bytes);
        if (!WriteWholeFile(path, bytes)) state.SkipWithError("write failed");
    }
    Describe(state);
}
BENCHMARK(BM_ReadAndWriteOnce)->Unit(benchmark::kMillisecond);

// What the fitting does on disk: read, rescale, write the backup, then the new file.
void BM_FitPathsOnDisk(benchmark::State& state) {
    testing::TempDir dir;
    const auto path = dir / "paths.ipl";
    const auto backup = dir / "paths.bak";
    for (auto _ : state) {
        state.PauseTiming();
        testing::WriteFileBytes(path, File());
        state.ResumeTiming();
        std::vector<std::uint8_t> bytes;
        ReadWholeFile(path, bytes);
        const PathsFit fit = FitPathLines(bytes, 0.0625f, 8000, '.');
        if (!WriteWholeFile(backup, bytes) || !WriteWholeFile(path, fit.bytes)) {
            state.SkipWithError("write failed");
        }
    }
    Describe(state);
}
BENCHMARK(BM_FitPathsOnDisk)->Unit(benchmark::kMillisecond);

}  // namespace
