// Any bytes read as a game folder's files: the input is cut at each "\n--8<--\n" into the load
// list data/gta_vc.dat, an IDE file, an IPL file, object.dat, the archive directory
// models/gta3.dir and data/default.dat (the load lists may name the first two as data/a.ide and
// data/a.ipl). The reader either refuses (GameFolderError) or gives needs that agree with what it
// counted: the game's own objects and TXDs always there, each placed object static, dynamic or a
// path object's, bounds on whole hundreds around the placements, every warning with its file.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "fuzz_check.h"
#include "gamedata/game_folder.h"
#include "support/game_folder_builder.h"

using namespace quindle;

namespace {

constexpr std::array<const char*, 6> kFiles{"data/gta_vc.dat", "data/a.ide",      "data/a.ipl",
                                            "data/object.dat", "models/gta3.dir", "data/default.dat"};

test::FilesInMemory FilesOf(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kCut = "\n--8<--\n";
    test::FilesInMemory files;
    std::size_t begin = 0;
    for (const char* name : kFiles) {
        if (begin > input.size()) break;
        const std::size_t end = std::min(input.find(kCut, begin), input.size());
        files.Add(name, std::string(input.substr(begin, end - begin)));
        begin = end + kCut.size();
    }
    return files;
}

double Need(const FolderNeeds& needs, const char* key) {
    for (const LimitRow& row : kLimitTable) {
        if (std::string_view(row.key) == key) return needs.needs[row.limit].value_or(-1);
    }
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    test::FilesInMemory files = FilesOf(data, size);
    FolderNeeds needs;
    try {
        needs = ReadGameFolder(files);
    } catch (const GameFolderError&) {
        return 0;
    }
    for (const char* key : {"tobj", "2dfx", "static", "dynamic"}) QUINDLE_FUZZ_CHECK(Need(needs, key) >= 0);
    // The game's own 8 objects, IDs 240 to 247 and 8 TXD slots, collision slot and archive.
    QUINDLE_FUZZ_CHECK(Need(needs, "ide") >= 8);
    QUINDLE_FUZZ_CHECK(Need(needs, "ids") >= 248);
    QUINDLE_FUZZ_CHECK(Need(needs, "txds") >= 8);
    QUINDLE_FUZZ_CHECK(needs.Fixed(FixedLimit::CollisionSlots) >= 1);
    QUINDLE_FUZZ_CHECK(needs.Fixed(FixedLimit::Archives) >= 1);
    for (const FixedLimitRow& row : kFixedLimits) QUINDLE_FUZZ_CHECK(needs.Fixed(row.limit) >= 0);
    QUINDLE_FUZZ_CHECK(Need(needs, "static") + Need(needs, "dynamic") +
                           static_cast<double>(needs.Fixed(FixedLimit::PathObjects)) ==
                       needs.counts.inst);
    for (const FolderWarning& warning : needs.warnings) {
        QUINDLE_FUZZ_CHECK(!warning.file.empty() && warning.line >= 0 && !warning.text.empty());
    }
    if (Need(needs, "north") != -1) {
        QUINDLE_FUZZ_CHECK(needs.counts.inst > 0);
        // Whole hundreds, each placement at least 100 units inside, where a double still holds
        // every whole number (beyond, the bounds are far past anything set accepts anyway).
        const auto exact = [](double bound) { return std::fabs(bound) < 1e15; };
        for (const char* key : {"north", "south", "east", "west"}) {
            QUINDLE_FUZZ_CHECK(std::isfinite(Need(needs, key)));
            QUINDLE_FUZZ_CHECK(!exact(Need(needs, key)) || std::fmod(Need(needs, key), 100) == 0);
        }
        for (const auto& [low, high] : {std::pair{"west", "east"}, std::pair{"south", "north"}}) {
            QUINDLE_FUZZ_CHECK(Need(needs, low) <= Need(needs, high));
            QUINDLE_FUZZ_CHECK(!exact(Need(needs, low)) || !exact(Need(needs, high)) ||
                               Need(needs, high) - Need(needs, low) >= 200);
        }
    } else {
        QUINDLE_FUZZ_CHECK(Need(needs, "south") == -1 && Need(needs, "east") == -1 && Need(needs, "west") == -1);
    }
    return 0;
}
