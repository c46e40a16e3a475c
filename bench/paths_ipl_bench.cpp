// Fitting a paths.ipl of the game's own size and shape (1,171,556 bytes, about 27,500 lines against
// the game's 26,600, nearly all of them node lines) against what it costs merely to read the file and write it back
// once; and the same size in denser lines, which costs more per byte.
#include <benchmark/benchmark.h>

#include <vector>

#include "against_floor.h"
#include "gamedata/paths_ipl.h"
#include "io/file_io.h"
#include "support/generated_paths.h"
#include "support/reference_paths_fit.h"
#include "support/temp_dir.h"

namespace {

using namespace quindle;

const std::vector<std::uint8_t>& GameFile() {
    static const std::vector<std::uint8_t> file = test::GameSizedPathsFile();
    return file;
}

const std::vector<std::uint8_t>& DenseFile() {
    static const std::vector<std::uint8_t> file = test::DenseGameSizedPathsFile();
    return file;
}

void Describe(benchmark::State& state, const std::vector<std::uint8_t>& file) {
    state.counters["bytes"] = static_cast<double>(file.size());
    state.counters["lines"] = static_cast<double>(SplitPathLines(file).size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

// The floor: read the file and write it back once, atomically and synced as every write is.
struct PathsOnDisk {
    test::TempDir dir;
    std::filesystem::path path = dir / "paths.ipl";
    std::filesystem::path copy = dir / "copy.ipl";
    explicit PathsOnDisk(const std::vector<std::uint8_t>& file) { test::WriteFileBytes(path, file); }

    bool ReadAndWriteOnce() const {
        std::vector<std::uint8_t> bytes;
        return ReadWholeFile(path, bytes) && WriteWholeFile(copy, bytes);
    }
};

// The rescaling alone, in memory, by `fit`: a world of extent 8000, so every coordinate is rewritten.
template <typename Fit>
void FitAgainstFloor(benchmark::State& state, const std::vector<std::uint8_t>& file, Fit fit) {
    const PathsOnDisk disk(file);
    bench::RunAgainstFloor(
        state,
        [&] {
            PathsFit fitted = fit(file, 0.0625f, 8000, '.');
            benchmark::DoNotOptimize(fitted.bytes.data());
        },
        [&] {
            if (!disk.ReadAndWriteOnce()) state.SkipWithError("the floor's write failed");
        });
    Describe(state, file);
}

void BM_FitPathLines(benchmark::State& state) { FitAgainstFloor(state, GameFile(), FitPathLines); }
BENCHMARK(BM_FitPathLines)->Unit(benchmark::kMillisecond);

void BM_FitPathLinesDense(benchmark::State& state) { FitAgainstFloor(state, DenseFile(), FitPathLines); }
BENCHMARK(BM_FitPathLinesDense)->Unit(benchmark::kMillisecond);

// The same with the first fitting, kept in the tests as the reference: strings per line and
// field, the general number routines per coordinate. What the fitting cost before.
void BM_FitPathLinesReference(benchmark::State& state) {
    FitAgainstFloor(state, GameFile(), test::ReferenceFitPathLines);
}
BENCHMARK(BM_FitPathLinesReference)->Unit(benchmark::kMillisecond);

void BM_FitPathLinesDenseReference(benchmark::State& state) {
    FitAgainstFloor(state, DenseFile(), test::ReferenceFitPathLines);
}
BENCHMARK(BM_FitPathLinesDenseReference)->Unit(benchmark::kMillisecond);

// What the fitting does on disk: read, rescale, write the backup, then the new file.
void BM_FitPathsOnDisk(benchmark::State& state) {
    const PathsOnDisk disk(GameFile());
    const auto target = disk.dir / "fitted.ipl";
    const auto backup = disk.dir / "paths.bak";
    bench::RunAgainstFloor(
        state,
        [&] {
            std::vector<std::uint8_t> bytes;
            ReadWholeFile(disk.path, bytes);
            const PathsFit fit = FitPathLines(bytes, 0.0625f, 8000, '.');
            if (!WriteWholeFile(backup, bytes) || !WriteWholeFile(target, fit.bytes)) {
                state.SkipWithError("write failed");
            }
        },
        [&] {
            if (!disk.ReadAndWriteOnce()) state.SkipWithError("the floor's write failed");
        });
    Describe(state, GameFile());
}
BENCHMARK(BM_FitPathsOnDisk)->Unit(benchmark::kMillisecond);

}  // namespace
