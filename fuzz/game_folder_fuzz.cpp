// Any bytes read as a game folder's files: the input is cut at each "\n--8<--\n" into the load
// list data/gta_vc.dat, an IDE file, an IPL file, object.dat, the archive directory
// models/gta3.dir and data/default.dat (the load lists may name the first two as data/a.ide and
// data/a.ipl). The reader either refuses (GameFolderError) or gives needs that agree with what it
// counted: each placed object is static or dynamic, bounds on whole hundreds around the placements.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/game_folder.h"
#include "fuzz_check.h"

using namespace quindle;

namespace {

constexpr std::array<const char*, 6> kFiles{"data/gta_vc.dat", "data/a.ide", "data/a.ipl", "data/object.dat",
                                            "models/gta3.dir", "data/default.dat"};

std::string Key(const std::string& name) {
    std::string key;
    for (char c : name) key += c == '\\' ? '/' : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return key;
}

class MemoryFiles : public GameFiles {
public:
    MemoryFiles(const std::uint8_t* data, std::size_t size) {
        const std::string_view input(reinterpret_cast<const char*>(data), size);
        constexpr std::string_view kCut = "\n--8<--\n";
        std::size_t begin = 0;
        for (const char* name : kFiles) {
            if (begin > input.size()) break;
            const std::size_t end = std::min(input.find(kCut, begin), input.size());
            const std::string_view part = input.substr(begin, end - begin);
            files_[name] = std::vector<std::uint8_t>(part.begin(), part.end());
            begin = end + kCut.size();
        }
    }

    bool Find(const std::string& name, GameFile& file) override {
        const auto it = files_.find(Key(name));
        if (it == files_.end()) return false;
        file.shownName = it->first;
        file.bytes.assign(it->second.begin(), it->second.end());
        return true;
    }

    std::string Missing(const std::string& name) const override { return "cannot read " + name; }

private:
    std::map<std::string, std::vector<std::uint8_t>> files_;
};

double Need(const FolderNeeds& needs, const char* key) {
    for (const LimitRow& row : kLimitTable) {
        if (std::string_view(row.key) == key) return needs.needs[IndexOf(row)].value_or(-1);
    }
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFiles files(data, size);
    FolderNeeds needs;
    try {
        needs = ReadGameFolder(files);
    } catch (const GameFolderError&) {
        return 0;
    }
    for (const char* key : {"ide", "tobj", "2dfx", "ids", "txds", "static", "dynamic"}) {
        QUINDLE_FUZZ_CHECK(Need(needs, key) >= 0);
    }
    QUINDLE_FUZZ_CHECK(Need(needs, "static") + Need(needs, "dynamic") == needs.counts.inst);
    if (needs.counts.inst > 0) {
        // Whole hundreds, each placement at least 100 units inside, where a double still holds
        // every whole number (beyond, the bounds are far past anything set accepts anyway).
        const auto exact = [](double bound) { return std::fabs(bound) < 1e15; };
        for (const char* key : {"north", "south", "east", "west"}) {
            QUINDLE_FUZZ_CHECK(!exact(Need(needs, key)) || std::fmod(Need(needs, key), 100) == 0);
        }
        for (const auto& [low, high] : {std::pair{"west", "east"}, std::pair{"south", "north"}}) {
            QUINDLE_FUZZ_CHECK(Need(needs, low) <= Need(needs, high));
            QUINDLE_FUZZ_CHECK(!exact(Need(needs, low)) || !exact(Need(needs, high)) ||
                               Need(needs, high) - Need(needs, low) >= 200);
        }
    } else {
        QUINDLE_FUZZ_CHECK(Need(needs, "north") == -1);
    }
    return 0;
}
