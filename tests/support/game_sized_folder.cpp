/*
 * Generates a large but regular game folder from counters alone, so each run produces the same
 * text. Definitions and Placements derive their ids from the same formula, which keeps every
 * placement pointing at a model defined in the IDE file of the same area. WriteGameSizedFolder
 * joins these texts with the list file, object.dat and the archive directory. GameSizedFolderFiles
 * names the same files again without looking at the disk, so a change to the paths must be made in
 * both.
 */
#include "support/game_sized_folder.h"

#include <string>

#include "support/game_folder_builder.h"

namespace quindle::test {

namespace {

constexpr int kFiles = 60;  // IDE files, and as many IPL files
constexpr int kDefinitionsPerFile = 500;
constexpr int kPlacementsPerFile = 1000;
constexpr int kArchiveEntries = 6000;
constexpr int kFirstId = 1000;

std::string AreaName(int area) { return "data/maps/area" + std::to_string(area) + "/area"; }

// Definitions in the game's own style: a model's TXD shared by the few defined around it, a
// few time objects, an effect per ten objects.
std::string Definitions(int area) {
    std::string objs = "# definitions\r\nobjs\r\n", tobj = "tobj\r\n", effects = "2dfx\r\n";
    for (int d = 0; d < kDefinitionsPerFile; ++d) {
        // Each area owns its own block of ids: area 0 has 1000 to 1499, area 59 has 30500 to
        // 30999.
        const int id = kFirstId + area * kDefinitionsPerFile + d;
        // Integer division groups seven neighbouring ids on one TXD: 1001 to 1007 all use txd_143.
        const std::string line =
            std::to_string(id) + ", model_" + std::to_string(id) + ", txd_" + std::to_string(id / 7) + ", 1, 299";
        // This takes 10 of an area's 500 definitions as time objects. Effects go to multiples of
        // ten, so they always land on plain objects.
        if (d % 50 == 49) {
            tobj += line + ", 0, 20, 6\r\n";
        } else {
            objs += line + ", 0\r\n";
        }
        if (d % 10 == 0) effects += std::to_string(id) + ", 0, 0, 1.5, 255, 255, 255, 200, 0, 1, 1.0, 20.0, 1.0\r\n";
    }
    return objs + "end\r\n" + tobj + "end\r\n" + effects + "end\r\n";
}

std::string Placements(int area) {
    std::string ipl = "# placements\r\ninst\r\n";
    for (int p = 0; p < kPlacementsPerFile; ++p) {
        // The remainder wraps after 500, so each definition is placed twice: placements 0 and 500
        // share an id.
        const int id = kFirstId + area * kDefinitionsPerFile + p % kDefinitionsPerFile;
        ipl += std::to_string(id) + ", model_" + std::to_string(id) + ", 0, " + std::to_string(-1800 + p) + ".25, " +
               std::to_string(900 - p) + ".5, 12.75, 1, 1, 1, 0, 0, 0.3826834, 0.9238795\r\n";
    }
    return ipl + "end\r\ncull\r\n0, 0, 0, 10, 10, 10, 0\r\nend\r\n";
}

}  // namespace

void WriteGameSizedFolder(const std::filesystem::path& folder) {
    GameFolderBuilder builder(folder);
    std::string list = "# a game-sized folder\r\n";
    // All IDE lines come before the first IPL line, so models are defined before they are placed.
    for (int area = 0; area < kFiles; ++area) list += "IDE " + AreaName(area) + ".ide\r\n";
    list += "COLFILE 0 models\\coll\\generic.col\r\nSPLASH loadsc0\r\n";
    for (int area = 0; area < kFiles; ++area) list += "IPL " + AreaName(area) + ".ipl\r\n";
    for (int area = 0; area < kFiles; ++area) {
        builder.File(AreaName(area) + ".ide", Definitions(area)).File(AreaName(area) + ".ipl", Placements(area));
    }
    std::string objectDat = "; dynamic objects\r\n";
    // A step of 30 over 3000 ids gives 100 entries, from model_1000 to model_3970, all of them
    // defined above.
    for (int id = kFirstId; id < kFirstId + 3000; id += 30)
        objectDat += "model_" + std::to_string(id) + " 50.0 50.0 0.99\r\n";
    builder.File("data/gta_vc.dat", list).File("data/default.dat", "").File("data/object.dat", objectDat + "*\r\n");
    std::vector<std::string> entries;
    for (int e = 0; e < kArchiveEntries; ++e) {
        // Every third entry is a TXD: txd_1000.txd, then model_1001.dff and model_1002.dff, which
        // makes 2,000 TXDs and 4,000 models.
        entries.push_back((e % 3 ? "model_" : "txd_") + std::to_string(kFirstId + e) + (e % 3 ? ".dff" : ".txd"));
    }
    builder.Directory("models/gta3.dir", entries);
}

std::vector<std::filesystem::path> GameSizedFolderFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files{folder / "data/default.dat", folder / "data/gta_vc.dat"};
    for (int area = 0; area < kFiles; ++area) files.push_back(folder / (AreaName(area) + ".ide"));
    files.push_back(folder / "data/object.dat");
    files.push_back(folder / "models/gta3.dir");
    for (int area = 0; area < kFiles; ++area) files.push_back(folder / (AreaName(area) + ".ipl"));
    return files;
}

}  // namespace quindle::test
