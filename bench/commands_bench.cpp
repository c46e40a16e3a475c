// The two commands a user waits on, whole, on a stock image of 4,395,008 bytes as
// quindle-build-image writes it (quindle-build-image stock.exe reference 4395008):
//   `set` of all five groups, against reading the executable and writing it back once (what a
//   copy of the file costs);
//   `show`, against reading the executable once and one memchr pass over it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "against_floor.h"
#include "cli/run_set.h"
#include "cli/show_command.h"
#include "io/file_io.h"
#include "support/image_builder.h"
#include "support/temp_dir.h"

namespace {

using namespace quindle;

constexpr std::int32_t kStockFileSize = 4'395'008;

// bounds, map (IDE 10000, ID 20000, TXD 5000), IPL, streaming 256 MB, nodes.
const std::vector<std::string> kAllGroups{
    "--north",      "4000",  "--south",       "-4000", "--east",          "4000",  "--west",         "-4000",
    "--height",     "1000",  "--ide",         "10000", "--ids",           "20000", "--txds",         "5000",
    "--ipl-static", "10000", "--ipl-dynamic", "5000",  "--draw-distance", "1000",  "--streaming-mb", "256",
    "--ptr-nodes",  "60000", "--entry-nodes", "5000",  "--col-models",    "5000",  "--object-nodes", "600"};

struct StockFile {
    test::TempDir dir;
    std::filesystem::path exe = dir / "gta-vc.exe";
    StockFile() { test::WriteFileBytes(exe, test::BuildStockImage(Variant::Reference, kStockFileSize)); }
};

void ReadAndWriteOnce(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::vector<std::uint8_t> bytes;
    ReadWholeFile(from, bytes);
    WriteWholeFile(to, bytes);
}

void BM_SetAllGroups(benchmark::State& state) {
    const StockFile file;
    const auto output = file.dir / "out.exe";
    std::vector<std::string> args{file.exe.string(), "--output", output.string()};
    args.insert(args.end(), kAllGroups.begin(), kAllGroups.end());
    bench::RunAgainstFloor(
        state,
        [&] {
            const test::SetRun run = test::RunSet(DefaultFileOps(), args);
            if (run.code != 0) state.SkipWithError(run.err.c_str());
        },
        [&] { ReadAndWriteOnce(file.exe, file.dir / "copy.exe"); });
}
BENCHMARK(BM_SetAllGroups)->Unit(benchmark::kMillisecond);

void BM_Show(benchmark::State& state) {
    const StockFile file;
    bench::RunAgainstFloor(
        state,
        [&] {
            std::ostringstream out, err;
            if (cli::RunShow(file.exe.string(), false, out, err) != 0) state.SkipWithError("show failed");
        },
        [&] {
            std::vector<std::uint8_t> bytes;
            ReadWholeFile(file.exe, bytes);
            std::size_t count = 0;
            const std::uint8_t* at = bytes.data();
            const std::uint8_t* const end = at + bytes.size();
            while (const void* hit = std::memchr(at, 0xD8, static_cast<std::size_t>(end - at))) {
                ++count;
                at = static_cast<const std::uint8_t*>(hit) + 1;
            }
            benchmark::DoNotOptimize(count);
        });
}
BENCHMARK(BM_Show)->Unit(benchmark::kMillisecond);

}  // namespace
