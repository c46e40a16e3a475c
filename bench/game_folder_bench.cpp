// Reading a game-sized folder (100 IDE and IPL files holding 30,000 definitions and 60,000
// placements, an archive directory of 6,000 entries) against its floor: reading the same files'
// bytes once.
#include <benchmark/benchmark.h>

#include <algorithm>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "against_floor.h"
#include "core/file_io.h"
#include "core/game_folder.h"
#include "support/game_folder_builder.h"
#include "support/temp_dir.h"

namespace quindle::bench {

namespace {

constexpr int kFiles = 50;  // IDE files, and as many IPL files
constexpr int kDefinitionsPerFile = 600;
constexpr int kPlacementsPerFile = 1200;
constexpr int kArchiveEntries = 6000;

// The folder, written once; the list of its files for the floor, and their bytes by name.
struct GameSizedFolder {
    test::TempDir dir;
    std::vector<std::filesystem::path> files;
    std::map<std::string, std::vector<std::uint8_t>> bytes;

    GameSizedFolder() {
        test::GameFolderBuilder folder(dir.path());
        std::string list = "# a game-sized folder\r\n";
        for (int f = 0; f < kFiles; ++f) {
            const std::string name = "data\\maps\\area" + std::to_string(f);
            list += "IDE " + name + "\\area.ide\r\nIPL " + name + "\\area.ipl\r\n";
            std::string ide = "# definitions\r\nobjs\r\n";
            std::string ipl = "# placements\r\ninst\r\n";
            for (int d = 0; d < kDefinitionsPerFile; ++d) {
                const int id = 1000 + f * kDefinitionsPerFile + d;
                ide += std::to_string(id) + ", model_" + std::to_string(id) + ", txd_" + std::to_string(id / 7) +
                       ", 1, 299, 0\r\n";
            }
            ide += "end\r\n";
            for (int p = 0; p < kPlacementsPerFile; ++p) {
                const int id = 1000 + f * kDefinitionsPerFile + p % kDefinitionsPerFile;
                ipl += std::to_string(id) + ", model_" + std::to_string(id) + ", " + std::to_string(-1800 + p) +
                       ".25, " + std::to_string(900 - p) + ".5, 12.75, 1, 1, 1, 0, 0, 0.3826834, 0.9238795\r\n";
            }
            ipl += "end\r\n";
            folder.File("data/maps/area" + std::to_string(f) + "/area.ide", ide);
            folder.File("data/maps/area" + std::to_string(f) + "/area.ipl", ipl);
        }
        folder.File("data/gta_vc.dat", list).File("data/default.dat", "").File("data/object.dat", "model_1000\r\n");
        std::vector<std::string> entries;
        for (int e = 0; e < kArchiveEntries; ++e) entries.push_back("entry" + std::to_string(e) + (e % 3 ? ".dff" : ".txd"));
        folder.Directory("models/gta3.dir", entries);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
            if (!entry.is_regular_file()) continue;
            files.push_back(entry.path());
            ReadWholeFile(entry.path(), bytes[entry.path().lexically_relative(dir.path()).generic_string()]);
        }
    }
};

// The folder's files from memory: what reading them costs without the file system. The names
// here are written in the folder's own letter case, `\` or `/`.
class FilesInMemory : public GameFiles {
public:
    explicit FilesInMemory(const GameSizedFolder& folder) : folder_(folder) {}

    bool Find(const std::string& name, GameFile& file) override {
        std::string key = name;
        std::replace(key.begin(), key.end(), '\\', '/');
        const auto it = folder_.bytes.find(key);
        if (it == folder_.bytes.end()) return false;
        file.shownName = key;
        file.bytes.assign(it->second.begin(), it->second.end());
        return true;
    }
    std::string Missing(const std::string& name) const override { return name + " is missing"; }

private:
    const GameSizedFolder& folder_;
};

const GameSizedFolder& Folder() {
    static const GameSizedFolder folder;
    return folder;
}

}  // namespace

static void BM_ReadGameFolder(benchmark::State& state) {
    const GameSizedFolder& folder = Folder();
    RunAgainstFloor(
        state, [&] { benchmark::DoNotOptimize(ReadGameFolder(folder.dir.path())); },
        [&] {
            for (const auto& file : folder.files) {
                std::vector<std::uint8_t> bytes;
                benchmark::DoNotOptimize(ReadWholeFile(file, bytes));
            }
        });
}
BENCHMARK(BM_ReadGameFolder)->Unit(benchmark::kMillisecond);

// The same files already in memory, against the same floor: the reading's own share.
static void BM_ReadGameFolderInMemory(benchmark::State& state) {
    const GameSizedFolder& folder = Folder();
    FilesInMemory files(folder);
    RunAgainstFloor(
        state, [&] { benchmark::DoNotOptimize(ReadGameFolder(files)); },
        [&] {
            for (const auto& file : folder.files) {
                std::vector<std::uint8_t> bytes;
                benchmark::DoNotOptimize(ReadWholeFile(file, bytes));
            }
        });
}
BENCHMARK(BM_ReadGameFolderInMemory)->Unit(benchmark::kMillisecond);

}  // namespace quindle::bench
