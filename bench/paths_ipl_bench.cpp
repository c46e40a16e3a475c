// Fitting a paths.ipl of the game's own size (1,171,556 bytes, nearly all of it node lines)
// against what it costs merely to read the file and write it back once.
#include <benchmark/benchmark.h>

#include <vector>

#include "against_floor.h"
#include "core/file_io.h"
#include "core/paths_ipl.h"
#include "support/generated_paths.h"
#include "support/reference_paths_fit.h"
#include "support/temp_dir.h"

namespace {

using namespace quindle;

const std::vector<std::uint8_t>& File() {
    static const std::vector<std::uint8_t> file = testing::GameSizedPathsFile();
    return file;
}

void Describe(benchmark::State& state) {
    state.counters["bytes"] = static_cast<double>(File().size());
    state.counters["lines"] = static_cast<double>(SplitPathLines(File()).size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File().size()));
}

// The floor: read the file and write it back once, atomically and synced as every write is.
struct PathsOnDisk {
    testing::TempDir dir;
    std::filesystem::path path = dir / "paths.ipl";
    std::filesystem::path copy = dir / "copy.ipl";
    PathsOnDisk() { testing::WriteFileBytes(path, File()); }

    bool ReadAndWriteOnce() const {
        std::vector<std::uint8_t> bytes;
        return ReadWholeFile(path, bytes) && WriteWholeFile(copy, bytes);
    }
};

// The rescaling alone, in memory: a world of extent 8000, so every coordinate is rewritten.
void BM_FitPathLines(benchmark::State& state) {
    const PathsOnDisk disk;
    bench::RunAgainstFloor(
        state,
        [] {
            PathsFit fit = FitPathLines(File(), 0.0625f, 8000, '.');
            benchmark::DoNotOptimize(fit.bytes.data());
        },
        [&] {
            if (!disk.ReadAndWriteOnce()) state.SkipWithError("the floor's write failed");
        });
    Describe(state);
}
BENCHMARK(BM_FitPathLines)->Unit(benchmark::kMillisecond);

// The same with the first fitting, kept in the tests as the reference: strings per line and
// field, the general number routines per coordinate. What the fitting cost before.
void BM_FitPathLinesReference(benchmark::State& state) {
    const PathsOnDisk disk;
    bench::RunAgainstFloor(
        state,
        [] {
            PathsFit fit = testing::ReferenceFitPathLines(File(), 0.0625f, 8000, '.');
            benchmark::DoNotOptimize(fit.bytes.data());
        },
        [&] {
            if (!disk.ReadAndWriteOnce()) state.SkipWithError("the floor's write failed");
        });
    Describe(state);
}
BENCHMARK(BM_FitPathLinesReference)->Unit(benchmark::kMillisecond);

// What the fitting does on disk: read, rescale, write the backup, then the new file.
void BM_FitPathsOnDisk(benchmark::State& state) {
    const PathsOnDisk disk;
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
    Describe(state);
}
BENCHMARK(BM_FitPathsOnDisk)->Unit(benchmark::kMillisecond);

}  // namespace
